/*
 * Keeps the eight drum keyword lists as text, in an array indexed by each DrumType's bit position,
 * and builds the shared keyword table from them. Lists pass between the settings file and the
 * array through SettingsText. Loading clears the table and re-adds every list in parseOrder, while
 * setting defaults appends to what the table already holds. loadOrStoreDefaultKeywords is the
 * start-up path: it reads the file's lists, or else installs and stores the defaults. The two free
 * functions send parsing and file-name guessing to the process-wide instance's table.
 */
#include "workspace/TarvolinTrackAbbreviations.h"
#include "workspace/SettingsText.h"

#include <bit>

namespace
{
    // The order in which lists are parsed into the table; within a type bit it
    // does not matter, as the table orders by bit.
    constexpr std::array<DrumType, 8> parseOrder { DrumType::kick, DrumType::snare, DrumType::floorTom,
                                                   DrumType::highTom, DrumType::lowTom, DrumType::overhead,
                                                   DrumType::hiHat, DrumType::other };
}

TarvolinTrackAbbreviations& TarvolinTrackAbbreviations::getInstance()
{
    // A function-local static, built on the first call.
    static TarvolinTrackAbbreviations instance;
    return instance;
}

size_t TarvolinTrackAbbreviations::indexOf (DrumType type) noexcept
{
    // countr_zero gives the position of the lowest set bit, and the mask keeps it inside the eight
    // slots: a value of 4 (bit 2) maps to slot 2, and a zero value (count 32) maps to slot 0.
    return (size_t) std::countr_zero (static_cast<std::uint32_t> (type)) & 7u;
}

juce::String TarvolinTrackAbbreviations::getKeywordList (DrumType type) const
{
    return lists[indexOf (type)];
}

void TarvolinTrackAbbreviations::setKeywordList (DrumType type, const juce::String& list)
{
    lists[indexOf (type)] = list;
}

juce::String TarvolinTrackAbbreviations::getDefaultKeywordList (DrumType type)
{
    switch (type)
    {
        case DrumType::kick:     return "kick; kik; kck; bd; bass_drum; bass_drm; bassdrum; bass";
        case DrumType::snare:    return "snare; snr; sn";
        case DrumType::highTom:  return "high; tom3; tom_3; tom 3; T3";
        case DrumType::lowTom:   return "low; tom2; tom_2; tom 2; tom; T2";
        case DrumType::floorTom: return "floor; flr; tom1; tom_1; tom 1; T1";
        case DrumType::overhead: return "oh";
        case DrumType::hiHat:    return "hh; hat";
        // Other, like any value outside the listed cases, falls through to the return below.
        case DrumType::other:    break;
    }

    return "ride; cymbal";
}

juce::String TarvolinTrackAbbreviations::getSettingsKey (DrumType type)
{
    switch (type)
    {
        case DrumType::kick:     return "kick";
        case DrumType::snare:    return "snare";
        case DrumType::highTom:  return "tomHigh";
        case DrumType::lowTom:   return "tomLow";
        case DrumType::floorTom: return "tomFloor";
        case DrumType::overhead: return "oh";
        case DrumType::hiHat:    return "hiHat";
        // Other falls through to the key below.
        case DrumType::other:    break;
    }

    return "other";
}

juce::StringPairArray TarvolinTrackAbbreviations::getDefaultKeywordSettings()
{
    juce::StringPairArray defaults;

    // Adds one pair per type, so a damaged key can be matched to its default by name.
    for (auto type : parseOrder)
        defaults.set (getSettingsKey (type), getDefaultKeywordList (type));

    return defaults;
}

void TarvolinTrackAbbreviations::setDefaultKeywords()
{
    for (auto type : parseOrder)
        setKeywordList (type, getDefaultKeywordList (type));

    // These keywords are appended without clearing, so earlier keywords stay in the table ahead of
    // them.
    for (auto type : parseOrder)
        table.addKeywordList (getKeywordList (type), type);
}

bool TarvolinTrackAbbreviations::loadKeywords (juce::PropertiesFile& settingsFile)
{
    // The "kick" key alone decides whether the file counts as holding lists; without it the caller
    // installs the defaults.
    if (! settingsFile.isValidFile() || ! settingsFile.containsKey (getSettingsKey (DrumType::kick)))
        return false;

    // Cleared first so the table holds only the file's keywords.
    table.clear();

    for (auto type : parseOrder)
    {
        const auto key = getSettingsKey (type);

        // A missing key gives an empty list; a damaged one the type's default,
        // which replaces it in the file.
        if (SettingsText::isDamaged (settingsFile, key))
            SettingsText::store (settingsFile, key, getDefaultKeywordList (type));

        // Read after the possible repair, so a damaged entry yields the default just stored.
        setKeywordList (type, SettingsText::read (settingsFile, key));
        table.addKeywordList (getKeywordList (type), type);
    }

    return true;
}

bool TarvolinTrackAbbreviations::saveKeywords (juce::PropertiesFile& settingsFile) const
{
    if (! settingsFile.isValidFile())
        return false;

    for (auto type : { DrumType::kick, DrumType::snare, DrumType::highTom, DrumType::lowTom,
                       DrumType::floorTom, DrumType::overhead, DrumType::hiHat, DrumType::other })
        SettingsText::store (settingsFile, getSettingsKey (type), getKeywordList (type));

    // Writes now instead of waiting for the file's delayed save.
    return settingsFile.saveIfNeeded();
}

void TarvolinTrackAbbreviations::loadOrStoreDefaultKeywords (juce::PropertiesFile& settingsFile)
{
    // Whether or not folder settings were stored: a file without lists would
    // otherwise leave every track guessed as Other.
    if (loadKeywords (settingsFile))
        return;

    setDefaultKeywords();
    // When the file is not valid, nothing is written, but the defaults stay in memory and in the
    // table.
    saveKeywords (settingsFile);
}

//==============================================================================
void parseKeywordList (const juce::String& list, DrumType type)
{
    TarvolinTrackAbbreviations::getInstance().getTable().addKeywordList (list, type);
}

DrumType guessDrumTypeFromFileName (const juce::String& path)
{
    return TarvolinTrackAbbreviations::getInstance().getTable().guessDrumType (path);
}
