#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    Text values of the settings file, read and stored so that they come back
    exactly as they went in, and so that damaged text never reaches the
    program.

    - JUCE's properties file stores a value that parses as XML as an element
      of its own and reads it back as that element's text, so "<bd" would
      come back as "<bd/>". Such a value is stored inside an element of ours,
      <TEXT value="..."/>, which the file keeps as it is, and taken out of it
      when read.
    - The file is text that users and other programs edit. A value (or key)
      that is not valid UTF-8 counts as damaged: it is read as its fallback,
      and replaceDamagedText puts a valid value in its place, which the next
      save writes. The framework's parser itself reads past its buffer on
      such bytes, so openSettingsFile never lets it see them: their file is
      first rewritten (beside it, then renamed over it) with U+FFFD in place of
      each damaged sequence, and a value holding U+FFFD counts as damaged too.
      A file or value that the parser would loop on (XmlInput) is not given
      to it either.

    The settings file belongs to the workspace and is passed in. Threads: the
    message thread, like the settings file.
*/
namespace SettingsText
{
    /** Opens the settings file as the workspace does once at start-up: bytes
        that are not UTF-8 are replaced on disk before the framework parses
        the file, and every damaged entry is then replaced (replaceDamagedText).
        A file that cannot be repaired (not writable, or not a settings file
        even then) is left untouched: the settings then start empty and are
        never saved over it. */
    std::unique_ptr<juce::PropertiesFile> openSettingsFile (const juce::File& file,
                                                            const juce::PropertiesFile::Options& options,
                                                            const juce::StringPairArray& defaults);

    /** The text stored under key; fallback when the key is missing or its
        text is damaged. */
    juce::String read (const juce::PropertiesFile& settingsFile, const juce::String& key,
                       const juce::String& fallback = {});

    /** True when the text is damaged: not valid UTF-8, holding U+FFFD, or
        XML the framework's parser would loop on (XmlInput). */
    bool isDamagedText (const juce::String& text);

    /** True when the key is there with damaged text. */
    bool isDamaged (const juce::PropertiesFile& settingsFile, const juce::String& key);

    /** Stores text under key so that read gives it back exactly (text that
        holds U+FFFD reads back as damaged). Text that is not valid UTF-8 is
        not stored (false). */
    bool store (juce::PropertiesFile& settingsFile, const juce::String& key, const juce::String& text);

    /** Replaces every damaged entry of the file: a key listed in defaults gets
        its default stored, any other damaged entry is removed. Returns the
        number of entries replaced or removed. */
    int replaceDamagedText (juce::PropertiesFile& settingsFile, const juce::StringPairArray& defaults);

    /** The form in which text is handed to the properties file (wrapped when
        the file would take it for XML), and the text such a form stands for. */
    juce::String toStoredForm (const juce::String& text);
    juce::String fromStoredForm (const juce::String& stored);
}
