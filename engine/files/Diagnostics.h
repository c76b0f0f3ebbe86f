#pragma once

#include <juce_core/juce_core.h>

/**
    Writes one diagnostic line to the standard output stream (which has no
    destination in the windowed program; nothing depends on these lines):
    files read, keys found, tracks removed, exports refused.

    Threads: any; lines from different threads are not interleaved.
*/
void printDiagnostic (const juce::String& line);
