#pragma once

#include <juce_core/juce_core.h>

/**
    The process-wide lock that both group-saving jobs (SaveTrackThread and
    SaveAsTrackThread) hold for their whole run, so that two saves never
    overlap. It is made by a static initialiser, before the application starts,
    and lives until the process ends.
*/
juce::CriticalSection& getGroupSaveLock() noexcept;
