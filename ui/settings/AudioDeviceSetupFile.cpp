#include "ui/settings/AudioDeviceSetupFile.h"
#include "engine/files/XmlInput.h"

namespace AudioDeviceSetupFile
{
juce::File getFile (const juce::File& userFolder)
{
    return userFolder.getChildFile ("AudioDeviceSetup.config");
}

std::unique_ptr<juce::XmlElement> read (const juce::File& file)
{
    juce::MemoryBlock bytes;

    if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
        return {};

    // Another program or a damaged disk may have left text that the parser
    // would read past or loop on: such a file is no state.
    if (! XmlInput::isSafeToParse (bytes.getData(), bytes.getSize()))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()));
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
