#include "ui/settings/AudioDeviceSetupFile.h"

namespace AudioDeviceSetupFile
{
juce::File getFile (const juce::File& userFolder)
{
    return userFolder.getChildFile ("AudioDeviceSetup.config");
}

std::unique_ptr<juce::XmlElement> read (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    return juce::XmlDocument::parse (file);
}

bool write (const juce::File& file, const juce::XmlElement* state)
{
    if (! file.getParentDirectory().createDirectory())
        return false;

    // The temporary name does not end in ".config": should the program stop
    // half way, the start-up cleaning of the user folder removes it.
    juce::TemporaryFile replacement (file, file.getSiblingFile (file.getFileName() + ".saving")
                                               .getNonexistentSibling (false));

    juce::MemoryOutputStream text;

    if (state != nullptr)
        state->writeTo (text);   // UTF-8

    {
        juce::FileOutputStream out (replacement.getFile());

        if (out.failedToOpen() || ! out.write (text.getData(), text.getDataSize()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // A short write (a full disk) is not reported by the stream's flush.
    if (replacement.getFile().getSize() != (juce::int64) text.getDataSize())
        return false;

    return replacement.overwriteTargetFileWithTemporary();
}
}
