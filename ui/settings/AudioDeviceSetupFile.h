#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/**
    "AudioDeviceSetup.config": the audio device manager's state as XML (a
    "DEVICESETUP" element), kept in the program's user folder beside the
    settings file. The Audio Setup page reads it when it is built and writes
    it on Save.

    Threads: any; the callers are on the message thread.
*/
namespace AudioDeviceSetupFile
{
    /** "AudioDeviceSetup.config" in the given user folder. */
    juce::File getFile (const juce::File& userFolder);

    /** The stored state; nullptr when the file is missing, empty, not XML, or
        holds text the framework's parser must not see (XmlInput). */
    std::unique_ptr<juce::XmlElement> read (const juce::File& file);

    /** Replaces the file with the state in UTF-8, or with an empty file when
        there is no state. The new content is written beside the file and
        moved over it, so a failed write leaves the stored device as it was.
        False when the file could not be written. */
    bool write (const juce::File& file, const juce::XmlElement* state);
}
