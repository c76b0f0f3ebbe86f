#include "engine/files/XmlInput.h"
#include "engine/files/Utf8Text.h"

#include <cstring>
#include <string_view>

namespace XmlInput
{
bool isSafeToParse (const void* data, size_t numBytes)
{
    if (! Utf8Text::isValid (data, numBytes))
        return false;

    // The parser stops at a zero byte.
    std::string_view text (static_cast<const char*> (data), numBytes);
    text = text.substr (0, text.find ('\0'));

    // A hexadecimal character reference that the end of the text cuts off
    // ("&#x4" and no more) makes the parser step past that end. Text the
    // parser parses on its own can end so: the name of a reference that
    // begins with '<' (which is no XML), up to the next ';', and an entity of
    // a document type declaration (which nothing here writes).
    if (text.find ("&<") != std::string_view::npos || text.find ("<!DOCTYPE") != std::string_view::npos)
        return false;

    for (auto at = text.find ("&#"); at != std::string_view::npos; at = text.find ("&#", at + 2))
        if (at + 2 < text.size() && (text[at + 2] == 'x' || text[at + 2] == 'X')
             && text.find_first_not_of ("0123456789abcdefABCDEF", at + 3) == std::string_view::npos)
            return false;

    // A declaration may open the text, after a byte-order mark and white space.
    auto start = text.find_first_not_of (" \t\r\n");

    if (text.substr (0, 3) == "\xef\xbb\xbf")
        start = text.find_first_not_of (" \t\r\n", 3);

    if (start != std::string_view::npos && text.substr (start, 2) == "<?")
    {
        const auto end = text.find ("?>", start + 2);

        if (end == std::string_view::npos)
            return true;   // the parser stops there

        start = end + 2;
    }
    else
    {
        start = 0;
    }

    return text.find ("<?", start) == std::string_view::npos;
}

bool isSafeToParse (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    return isSafeToParse (bytes, std::strlen (bytes));
}
}
