#pragma once

#include "workspace/DrumKeywordTable.h"

#include <juce_data_structures/juce_data_structures.h>
#include <array>

/**
    The eight drum keyword lists as the user edits them on the "Abbreviations
    Setup" page (keywords separated by "; "), stored in the settings file
    under "kick", "snare", "tomHigh", "tomLow", "tomFloor", "oh", "hiHat" and
    "other", and the DrumKeywordTable parsed from them.

    Editing a list changes only the text; the table follows at the next
    loadKeywords or setDefaultKeywords.

    One instance per process (getInstance), created on first use; tests may
    make their own. The settings file belongs to the workspace and is passed in.

    Threads: message thread only; no lock of its own.
*/
class TarvolinTrackAbbreviations
{
public:
    /** Eight empty lists and an empty table. */
    TarvolinTrackAbbreviations() = default;

    /** The process-wide lists and table. */
    static TarvolinTrackAbbreviations& getInstance();

    juce::String getKeywordList (DrumType type) const;
    void setKeywordList (DrumType type, const juce::String& list);

    DrumKeywordTable& getTable() noexcept                   { return table; }
    const DrumKeywordTable& getTable() const noexcept       { return table; }

    /** The list a first start stores for the type. */
    static juce::String getDefaultKeywordList (DrumType type);

    /** The settings key of the type's list. */
    static juce::String getSettingsKey (DrumType type);

    /** The eight settings keys, each with its default list: what a damaged
        list in the settings file falls back to (SettingsText::replaceDamagedText). */
    static juce::StringPairArray getDefaultKeywordSettings();

    /** Sets the eight lists to the defaults and adds their keywords to the
        table after what it holds (so "Reset to defaults" shows the defaults
        while the previous keywords still guess first until the next load). */
    void setDefaultKeywords();

    /** Replaces the lists and the table with those of the settings file. A
        missing list key gives that type no keywords. False, changing nothing,
        when the file is not valid or holds no "kick". */
    bool loadKeywords (juce::PropertiesFile& settingsFile);

    /** Stores the eight lists and writes the settings file at once. False
        when the file could not be written; false, changing nothing, when it
        is not valid. */
    bool saveKeywords (juce::PropertiesFile& settingsFile) const;

    /** At start-up: the stored lists when the settings file has them, else the
        defaults, which are then stored. */
    void loadOrStoreDefaultKeywords (juce::PropertiesFile& settingsFile);

private:
    static size_t indexOf (DrumType type) noexcept;

    std::array<juce::String, 8> lists;   // by bit position of the type
    DrumKeywordTable table;

    JUCE_DECLARE_NON_COPYABLE (TarvolinTrackAbbreviations)
};

/** Adds a keyword list's keywords to the process-wide table under the type. */
void parseKeywordList (const juce::String& list, DrumType type);

/** The drum type that the process-wide table gives a file: the first
    keyword, in table order, that occurs in its name; Other when none does. */
DrumType guessDrumTypeFromFileName (const juce::String& path);
