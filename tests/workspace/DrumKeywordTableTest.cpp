/*
 * Checks how the drum keyword table guesses a type from a path. It matches keywords against the
 * file name only, ignores letter case, walks the entries in type-bit order and then insertion
 * order, and answers Other when nothing matches. It also checks how keyword lists are split at ";"
 * and ",", where quotes keep separators inside a keyword. Empty keywords are dropped from lists,
 * and one added directly matches nothing. A reset to the defaults keeps earlier keywords ahead of
 * the default ones. entriesOf builds the expected entry lists from literals.
 */
#include "workspace/DrumKeywordTable.h"
#include "workspace/TarvolinTrackAbbreviations.h"

#include <gtest/gtest.h>

namespace
{
// Converts literal pairs into the (type, juce::String) pairs that getEntries returns, so whole
// vectors compare with ==.
std::vector<std::pair<DrumType, juce::String>> entriesOf (std::initializer_list<std::pair<DrumType, const char*>> list)
{
    std::vector<std::pair<DrumType, juce::String>> result;

    for (const auto& [type, keyword] : list)
        result.emplace_back (type, keyword);

    return result;
}

TEST (DrumKeywordTableTest, GuessesWithTheDefaultLists)
{
    TarvolinTrackAbbreviations abbreviations;
    abbreviations.setDefaultKeywords();

    // The first keyword matched in the walk decides. A name that holds keywords of two types goes
    // to whichever type is walked first.
    const std::pair<const char*, DrumType> table[] = {
        // "tom" of Low Tom is walked before every Floor Tom keyword.
        { "/takes/Floor Tom.wav",           DrumType::lowTom },
        { "/takes/Tom 1.wav",               DrumType::lowTom },
        { "/takes/tom3.wav",                DrumType::highTom },
        { "/takes/Ride.wav",                DrumType::other },
        { "/takes/Overheads.wav",           DrumType::other },
        { "/takes/BD.wav",                  DrumType::kick },
        { "/takes/HiHat.wav",               DrumType::hiHat },
        { "/takes/SNARE top.aif",           DrumType::snare },
        // Other's keywords come first in the walk.
        { "/takes/kick ride bleed.wav",     DrumType::other },
        // Letter case of keyword and name does not matter ("T3" of High Tom).
        { "/takes/kIcK In.WAV",             DrumType::kick },
        { "/takes/t3.wav",                  DrumType::highTom },
        // Only the file name counts, not its folders.
        { "/sessions/Kick/snare bottom.wav", DrumType::snare },
        { "C:\\takes\\kick\\oh L.wav",      DrumType::overhead },
        { "/takes/room.wav",                DrumType::other },
        { "",                               DrumType::other },
    };

    // guessDrumType takes whole paths with either "/" or "\" separators. The empty path gives
    // Other.
    for (const auto& [path, expected] : table)
        EXPECT_EQ (abbreviations.getTable().guessDrumType (path), expected) << path;
}

TEST (DrumKeywordTableTest, SplittingLists)
{
    const std::pair<const char*, std::vector<const char*>> table[] = {
        { "kick; kik;bd , bass",        { "kick", "kik", "bd", "bass" } },
        { "",                           {} },
        // Empty keywords would match every name; they are dropped.
        { "kick;",                      { "kick" } },
        { "kick; ",                     { "kick" } },
        { "kick;;snare",                { "kick", "snare" } },
        { " ; , ",                      {} },
        // Quotes keep separators and stay part of the keyword.
        { "\"top, bottom\"; sn",        { "\"top, bottom\"", "sn" } },
        { "'a;b', c",                   { "'a;b'", "c" } },
        { "\"mixed ' quote;\"; x",      { "\"mixed ' quote;\"", "x" } },
    };

    for (const auto& [list, expected] : table)
    {
        const auto keywords = DrumKeywordTable::splitKeywordList (list);
        // The count is checked before the loop, so it never indexes past the end of the result.
        ASSERT_EQ (keywords.size(), (int) expected.size()) << list;

        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ (keywords[(int) i], juce::String (expected[i])) << list;
    }
}

TEST (DrumKeywordTableTest, EmptyKeywordsMatchNothing)
{
    DrumKeywordTable table;
    table.addKeywordList ("kick;", DrumType::kick);
    table.addKeywordList (";;", DrumType::snare);
    table.addKeywordList ("oh; ", DrumType::overhead);
    // addKeyword stores an empty keyword as given, unlike addKeywordList. The entry shows up in
    // getEntries, yet the guess of the next lines still finds no match in "room".
    table.addKeyword (DrumType::hiHat, "");

    EXPECT_EQ (table.getEntries(), entriesOf ({ { DrumType::kick, "kick" }, { DrumType::overhead, "oh" }, { DrumType::hiHat, "" } }));
    EXPECT_EQ (table.guessDrumType ("/takes/room.wav"), DrumType::other);
    EXPECT_EQ (table.guessDrumType ("/takes/Kick.wav"), DrumType::kick);
}

TEST (DrumKeywordTableTest, WalkOrderIsTypeBitThenInsertion)
{
    DrumKeywordTable table;
    // An empty table answers Other for any path.
    EXPECT_EQ (table.guessDrumType ("/takes/anything.wav"), DrumType::other);

    table.addKeywordList ("b1; b2", DrumType::hiHat);
    table.addKeywordList ("a1", DrumType::snare);
    table.addKeywordList ("b3", DrumType::hiHat);
    table.addKeywordList ("c1", DrumType::other);

    // The entries are ordered Other, Snare, Hi-Hat, and within Hi-Hat by insertion: b3 follows b2
    // even though a1 was added in between.
    EXPECT_EQ (table.getEntries(), entriesOf ({ { DrumType::other, "c1" }, { DrumType::snare, "a1" },
                                                { DrumType::hiHat, "b1" }, { DrumType::hiHat, "b2" }, { DrumType::hiHat, "b3" } }));

    // Both a1 and b1 occur: Snare's bit is lower.
    EXPECT_EQ (table.guessDrumType ("/takes/b1 a1.wav"), DrumType::snare);
    EXPECT_EQ (table.guessDrumType ("/takes/b3.wav"), DrumType::hiHat);
}

TEST (DrumKeywordTableTest, ResetToDefaultsKeepsThePreviousKeywordsFirst)
{
    TarvolinTrackAbbreviations abbreviations;
    // The table already holds "kick" for Other before the defaults are set.
    abbreviations.getTable().addKeywordList ("kick", DrumType::other);

    abbreviations.setDefaultKeywords();

    // The Other list reports only the default keywords, yet the earlier "kick" is kept, at the
    // front of the entries.
    EXPECT_EQ (abbreviations.getKeywordList (DrumType::other), "ride; cymbal");
    EXPECT_EQ (abbreviations.getTable().getEntries().front(), std::make_pair (DrumType::other, juce::String ("kick")));
    // Because the kept Other keyword is walked before any Kick keyword, a kick file now guesses
    // Other.
    EXPECT_EQ (abbreviations.getTable().guessDrumType ("/takes/kick.wav"), DrumType::other);
    // The count is the one kept keyword plus the default keywords of each type, summed per type.
    EXPECT_EQ (abbreviations.getTable().getNumEntries(), 1 + 8 + 3 + 5 + 6 + 6 + 1 + 2 + 2);
}
}
