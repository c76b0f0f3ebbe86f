#include "ui/settings/AudioDeviceSetupFile.h"
#include "engine/files/XmlInput.h"

namespace
{
    // What the framework's device manager reads as numbers. Its number parsers
    // overflow on long digit runs and huge exponents, so the text must be a
    // plain number first; then the value must be one a device could have.
    constexpr auto rateAttribute = "audioDeviceRate";
    constexpr auto bufferSizeAttribute = "audioDeviceBufferSize";
    constexpr const char* channelAttributes[] { "audioDeviceInChans", "audioDeviceOutChans" };

    constexpr double lowestSampleRate = 8000.0, highestSampleRate = 768000.0;
    constexpr int largestBufferSize = 65536;
    constexpr int mostChannels = 1024;      // a channel mask is one binary digit per channel

    // Longer than any rate the framework writes ("44100.0", or with up to
    // sixteen decimals for a rate that is not whole).
    constexpr int longestRateText = 32;
    constexpr int longestBufferSizeText = 9;

    bool isDigits (juce::String::CharPointerType text, bool (*accept) (juce::juce_wchar))
    {
        if (text.isEmpty())
            return false;

        for (; ! text.isEmpty(); ++text)
            if (! accept (*text))
                return false;

        return true;
    }

    bool isDecimalDigit (juce::juce_wchar c)    { return c >= '0' && c <= '9'; }
    bool isBinaryDigit (juce::juce_wchar c)     { return c == '0' || c == '1'; }

    /** Digits, or digits, a point and digits: no sign, no exponent, no blanks. */
    bool isPlainDecimal (const juce::String& text)
    {
        const auto point = text.indexOfChar ('.');

        if (point < 0)
            return isDigits (text.getCharPointer(), isDecimalDigit);

        return isDigits (text.substring (0, point).getCharPointer(), isDecimalDigit)
               && isDigits (text.substring (point + 1).getCharPointer(), isDecimalDigit);
    }

    bool hasUsableNumbers (const juce::XmlElement& state)
    {
        if (state.hasAttribute (rateAttribute))
        {
            const auto text = state.getStringAttribute (rateAttribute);

            if (text.length() > longestRateText || ! isPlainDecimal (text))
                return false;

            const auto rate = text.getDoubleValue();

            if (! (rate >= lowestSampleRate && rate <= highestSampleRate))
                return false;
        }

        if (state.hasAttribute (bufferSizeAttribute))
        {
            const auto text = state.getStringAttribute (bufferSizeAttribute);

            if (text.length() > longestBufferSizeText || ! isDigits (text.getCharPointer(), isDecimalDigit))
                return false;

            const auto size = text.getIntValue();

            if (size < 1 || size > largestBufferSize)
                return false;
        }

        // A binary number, one digit per channel ("0" or nothing: none).
        for (const auto* name : channelAttributes)
        {
            if (! state.hasAttribute (name))
                continue;

            const auto text = state.getStringAttribute (name);

            if (text.length() > mostChannels || (text.isNotEmpty() && ! isDigits (text.getCharPointer(), isBinaryDigit)))
                return false;
        }

        return true;
    }
}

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

    auto state = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()));

    // Numbers the framework cannot read safely, or that no device has, make
    // the whole setup doubtful: the default device opens instead.
    if (state != nullptr && ! hasUsableNumbers (*state))
        return {};

    return state;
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
