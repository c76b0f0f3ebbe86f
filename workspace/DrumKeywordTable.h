#pragma once

#include "engine/model/DrumType.h"

#include <map>
#include <utility>
#include <vector>

/**
    File-name keywords per drum type, from which a newly imported track gets
    its type.

    An ordered multimap from type bit to keyword: entries are walked by
    ascending type bit (Other first, then Kick, Snare, High Tom, Low Tom,
    Floor Tom, OH, HiHat) and, within one type, in the order they were added.
    The first keyword found in a file name wins.

    The process-wide table belongs to TarvolinTrackAbbreviations; tests may
    make their own. Threads: message thread only; no lock.
*/
class DrumKeywordTable
{
public:
    DrumKeywordTable() = default;

    /** The keywords of one list as the user writes it: separated by "," or ";"
        outside quotes (double or single quotes keep separators and stay part
        of the keyword), trimmed. Empty keywords are dropped: one would match
        every file name. */
    static juce::StringArray splitKeywordList (const juce::String& list);

    /** Adds the keywords of a list under the type, after those it already has. */
    void addKeywordList (const juce::String& list, DrumType type);

    /** Adds one keyword under the type, after those it already has. */
    void addKeyword (DrumType type, const juce::String& keyword);

    void clear() noexcept                       { entries.clear(); }
    int getNumEntries() const noexcept          { return (int) entries.size(); }

    /** The entries in walk order. */
    std::vector<std::pair<DrumType, juce::String>> getEntries() const;

    /** The type of the first entry whose keyword occurs in the file name (the
        last component of the path, extension included), ignoring case; Other
        when none does. */
    DrumType guessDrumType (const juce::String& path) const;

private:
    std::multimap<std::uint32_t, juce::String> entries;

    JUCE_LEAK_DETECTOR (DrumKeywordTable)
};
