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
