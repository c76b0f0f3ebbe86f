/*
 * Fills and queries the keyword multimap. Lists are split into trimmed keywords, each stored under
 * its type's bit, and a file name is matched by walking the entries in key order.
 */
#include "workspace/DrumKeywordTable.h"

juce::StringArray DrumKeywordTable::splitKeywordList (const juce::String& list)
{
    juce::StringArray keywords;
    // Quote characters group a token, so a separator inside quotes does not split it; "kick; snare
    // ,bd" gives kick, snare and bd once trimmed.
    keywords.addTokens (list, ",;", "\"'");
    keywords.trim();
    keywords.removeEmptyStrings();
    return keywords;
}

void DrumKeywordTable::addKeywordList (const juce::String& list, DrumType type)
{
    for (const auto& keyword : splitKeywordList (list))
        addKeyword (type, keyword);
}

void DrumKeywordTable::addKeyword (DrumType type, const juce::String& keyword)
{
    // A multimap inserts after the entries with an equal key.
    entries.emplace (static_cast<std::uint32_t> (type), keyword);
}

std::vector<std::pair<DrumType, juce::String>> DrumKeywordTable::getEntries() const
{
    std::vector<std::pair<DrumType, juce::String>> result;
    result.reserve (entries.size());

    for (const auto& [bit, keyword] : entries)
        result.emplace_back (static_cast<DrumType> (bit), keyword);

    return result;
}

DrumType DrumKeywordTable::guessDrumType (const juce::String& path) const
{
    // Whichever slash comes last wins; with neither, -1 + 1 keeps the whole path as the file name.
    const auto lastSeparator = juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
    const auto fileName = path.substring (lastSeparator + 1);

    // Key order means a lower type bit wins when keywords of two types both occur in the name.
    for (const auto& [bit, keyword] : entries)
        if (keyword.isNotEmpty() && fileName.containsIgnoreCase (keyword))
            return static_cast<DrumType> (bit);

    return DrumType::other;
}
