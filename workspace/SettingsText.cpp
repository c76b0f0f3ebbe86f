#include "workspace/SettingsText.h"
#include "engine/files/Utf8Text.h"
#include "engine/files/XmlInput.h"

namespace
{
    constexpr const char* wrapperTag = "TEXT";
    constexpr const char* wrapperAttribute = "value";

    // The properties file keeps a value as an element exactly when it parses
    // as XML, which takes a '<'; so most values are decided without parsing.
    // Text the parser must not see at all is wrapped too: the wrapper holds
    // it escaped.
    bool mustBeWrapped (const juce::String& text)
    {
        return text.containsChar ('<') && (! XmlInput::isSafeToParse (text) || juce::parseXML (text) != nullptr);
    }

    bool isWrapper (const juce::XmlElement& element)
    {
        return element.hasTagName (wrapperTag) && element.getNumAttributes() == 1
               && element.hasAttribute (wrapperAttribute) && element.getFirstChildElement() == nullptr;
    }

    constexpr juce::juce_wchar replacementCharacter = 0xfffd;

    /** The bytes with each sequence that is not UTF-8 replaced by U+FFFD. */
    juce::MemoryBlock replaceDamagedBytes (const juce::MemoryBlock& bytes)
    {
        juce::MemoryOutputStream repaired;
        const auto* data = static_cast<const char*> (bytes.getData());
        const auto size = bytes.getSize();
        size_t i = 0;

        while (i < size)
        {
            // The longest valid sequence from here, if any.
            size_t length = 0;

            for (size_t candidate = 1; candidate <= 4 && i + candidate <= size; ++candidate)
            {
                if (Utf8Text::isValid (data + i, candidate))
                {
                    length = candidate;
                    break;
                }
            }

            if (length > 0)
            {
                repaired.write (data + i, length);
                i += length;
            }
            else
            {
                repaired.writeText (juce::String::charToString (replacementCharacter), false, false, nullptr);
                ++i;
            }
        }

        return repaired.getMemoryBlock();
    }

    /** Makes the file one the framework may parse: as it is, or rewritten
        with its damaged bytes replaced when that gives a settings file.
        False when it cannot be made so: then it must not be parsed at all. */
    bool makeSafeToParse (const juce::File& file)
    {
        juce::MemoryBlock bytes;

        if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
            return true;

        if (Utf8Text::isValid (bytes.getData(), bytes.getSize()))
            return XmlInput::isSafeToParse (bytes.getData(), bytes.getSize());

        const auto repaired = replaceDamagedBytes (bytes);

        // Only a repaired settings file replaces the damaged one.
        if (! XmlInput::isSafeToParse (repaired.getData(), repaired.getSize()))
            return false;

        const auto text = juce::String::fromUTF8 (static_cast<const char*> (repaired.getData()), (int) repaired.getSize());

        if (juce::parseXMLIfTagMatches (text, "PROPERTIES") == nullptr)
            return false;

        return file.replaceWithData (repaired.getData(), repaired.getSize());
    }
}

namespace SettingsText
{
juce::String toStoredForm (const juce::String& text)
{
    if (! mustBeWrapped (text))
        return text;

    juce::XmlElement wrapper (wrapperTag);
    wrapper.setAttribute (wrapperAttribute, text);
    return wrapper.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

juce::String fromStoredForm (const juce::String& stored)
{
    if (stored.startsWithChar ('<') && XmlInput::isSafeToParse (stored))
        if (const auto element = juce::parseXML (stored); element != nullptr && isWrapper (*element))
            return element->getStringAttribute (wrapperAttribute);

    return stored;
}

bool isDamagedText (const juce::String& text)
{
    // Text the properties file would hang on when it saves counts too.
    return ! Utf8Text::isValid (text) || text.containsChar (replacementCharacter)
           || (text.containsChar ('<') && ! XmlInput::isSafeToParse (text));
}

bool isDamaged (const juce::PropertiesFile& settingsFile, const juce::String& key)
{
    return settingsFile.containsKey (key) && isDamagedText (settingsFile.getValue (key));
}

std::unique_ptr<juce::PropertiesFile> openSettingsFile (const juce::File& file, const juce::PropertiesFile::Options& options,
                                                        const juce::StringPairArray& defaults)
{
    if (! makeSafeToParse (file))
    {
        // Nothing of it is read, and nothing is written over it.
        auto untouched = options;
        untouched.doNotSave = true;
        return std::make_unique<juce::PropertiesFile> (juce::File(), untouched);
    }

    auto settingsFile = std::make_unique<juce::PropertiesFile> (file, options);

    if (settingsFile->isValidFile())
        replaceDamagedText (*settingsFile, defaults);

    return settingsFile;
}

juce::String read (const juce::PropertiesFile& settingsFile, const juce::String& key, const juce::String& fallback)
{
    if (! settingsFile.containsKey (key))
        return fallback;

    const auto stored = settingsFile.getValue (key);

    if (isDamagedText (stored))
        return fallback;

    return fromStoredForm (stored);
}

bool store (juce::PropertiesFile& settingsFile, const juce::String& key, const juce::String& text)
{
    if (! Utf8Text::isValid (text))
        return false;

    settingsFile.setValue (key, toStoredForm (text));
    return true;
}

int replaceDamagedText (juce::PropertiesFile& settingsFile, const juce::StringPairArray& defaults)
{
    juce::StringArray keysWithDefaults;
    int numReplaced = 0;

    {
        const juce::ScopedLock lock (settingsFile.getLock());
        auto& properties = settingsFile.getAllProperties();

        // Removed by position: a damaged key is not compared with anything.
        for (int i = properties.size(); --i >= 0;)
        {
            const auto& key = properties.getAllKeys()[i];

            if (! isDamagedText (key) && ! isDamagedText (properties.getAllValues()[i]))
                continue;

            if (! isDamagedText (key) && defaults.containsKey (key))
                keysWithDefaults.add (key);

            properties.remove (i);
            ++numReplaced;
        }
    }

    for (const auto& key : keysWithDefaults)
        store (settingsFile, key, defaults[key]);

    // The next save writes the file without the damaged text.
    if (numReplaced > 0)
        settingsFile.setNeedsToBeSaved (true);

    return numReplaced;
}
}
