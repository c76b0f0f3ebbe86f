/*
 * Checks that Utf8Text::isValid accepts exactly the well-formed UTF-8 sequences in a table of
 * named byte strings, and rejects stray, truncated, overlong, surrogate, out-of-range and
 * five-byte forms. It also checks that Utf8Text::fromBytes turns any of those inputs into valid
 * text that keeps every byte.
 */
#include "engine/files/Utf8Text.h"

#include <gtest/gtest.h>

namespace
{
TEST (Utf8TextTest, OnlyWellFormedUtf8IsValid)
{
    // The size is given with each case, not taken from a terminator, so the check covers exactly
    // the listed bytes.
    struct Case { const char* name; const char* bytes; size_t size; bool valid; };

    const Case cases[] = {
        { "empty",                      "", 0, true },
        { "ASCII",                      "kick; snare", 11, true },
        { "two, three and four bytes",  "\xc3\xa4\xe2\x82\xac\xf0\x9f\xa5\x81", 9, true },
        { "last character U+10FFFF",    "\xf4\x8f\xbf\xbf", 4, true },
        { "stray continuation byte",    "a;\xbb", 3, false },
        { "lead byte at the end",       ",,\xfa", 3, false },
        { "sequence cut short",         "\xe2\x82", 2, false },
        { "continuation missing",       "\xc3" "a", 2, false },
        { "overlong slash",             "\xc0\xaf", 2, false },
        { "overlong three bytes",       "\xe0\x80\xaf", 3, false },
        { "surrogate",                  "\xed\xa0\x80", 3, false },
        { "beyond U+10FFFF",            "\xf4\x90\x80\x80", 4, false },
        { "five-byte form",             "\xf8\x88\x80\x80\x80", 5, false },
    };

    for (const auto& c : cases)
    {
        // SCOPED_TRACE puts the case name on any failure inside the loop, so a failing row can be
        // found in the table.
        SCOPED_TRACE (c.name);
        EXPECT_EQ (Utf8Text::isValid (c.bytes, c.size), c.valid);

        // Whatever the bytes, the text made from them is valid and keeps them
        // all: as UTF-8, or one character per byte.
        const auto text = Utf8Text::fromBytes (c.bytes, c.size);
        EXPECT_TRUE (Utf8Text::isValid (text));
        // Valid bytes give as many characters as they encode, counted by JUCE's UTF-8 pointer
        // within the given size, so "empty" gives 0. Invalid bytes give one character per byte, so
        // "sequence cut short" gives 2.
        EXPECT_EQ (text.length(), c.valid ? juce::CharPointer_UTF8 (c.bytes).lengthUpTo ((size_t) c.size) : (int) c.size);
    }

    // Text with one bad byte is read one character per byte, so the 7 bytes give a 7-character
    // string that matches the UTF-8 text on the right.
    EXPECT_EQ (Utf8Text::fromBytes ("Dr\xfcmmer", 7), juce::String (juce::CharPointer_UTF8 ("Dr\xc3\xbcmmer")));
}
}
