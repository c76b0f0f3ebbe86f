/*
 * Checks XmlInput::isSafeToParse against a table of texts. It must accept settings files, a
 * byte-order mark, missing declarations, plain text and complete character references. It must
 * reject later processing instructions, non-UTF-8 bytes, and hexadecimal references that are cut
 * off at the end, before a zero byte, or inside entities. Each text judged safe is then handed to
 * juce::parseXML as well.
 */
#include "engine/files/XmlInput.h"

#include <gtest/gtest.h>
#include <string_view>

namespace
{
using namespace std::literals;

TEST (XmlInputTest, OnlyTextTheParserCanTakeIsSafe)
{
    // The texts are string_views built from sv literals, so embedded zero bytes stay in both the
    // text and its size; a plain char pointer would end at the first zero.
    struct Case { const char* name; std::string_view text; bool safe; };

    const Case cases[] = {
        { "a settings file",             "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"k\" val=\"&lt;?\"/></PROPERTIES>"sv, true },
        { "byte-order mark, space, declaration", "\xef\xbb\xbf  <?xml version=\"1.0\"?><a>text</a>"sv, true },
        { "no declaration",              "<BWFXML><NOTE>take 3</NOTE></BWFXML>"sv, true },
        { "plain text",                  "kick; bd"sv, true },
        { "instruction after a zero byte, where the parser stops", "<a/>\0<?x?>text"sv, true },
        { "instruction in an element",   "<a><?x?>text</a>"sv, false },
        { "second instruction",          "<?xml version=\"1.0\"?><?x?><a/>"sv, false },
        { "not UTF-8",                   "<a>\xbb</a>"sv, false },
        { "character references",        "<a b=\"&#x3c;&#60;\">&#X41;&#9;&#x</a>"sv, true },
        { "hexadecimal reference cut off by the end", "<a>text&#x4"sv, false },
        { "the same in an attribute",    "<a b=\"&#X"sv, false },
        { "the same before a zero byte", "<a>&#x41\0;</a>"sv, false },
        { "the same in a reference the parser parses on its own", "<a>&<b>&#x;</a>"sv, false },
        { "the same in an entity of a document type", "<!DOCTYPE a [<!ENTITY e \"<b>&#x\">]><a>&e;</a>"sv, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The check gets the full size, so it also sees the bytes after a zero byte. The zero-byte
        // cases depend on this.
        EXPECT_EQ (XmlInput::isSafeToParse (c.text.data(), c.text.size()), c.safe);

        // And the parser does come back from every safe one.
        if (c.safe)
            juce::parseXML (juce::String::fromUTF8 (c.text.data(), (int) c.text.size()));
    }
}
}
