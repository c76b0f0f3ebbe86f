#pragma once

#include <juce_core/juce_core.h>

/** A fresh folder below the system's temporary folder, deleted with its contents. */
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();

    const juce::File& getFolder() const noexcept    { return folder; }
    juce::File getChildFile (const juce::String& name) const  { return folder.getChildFile (name); }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (TemporaryFolder)
};
