/*
 * Validates UTF-8 in one forward walk over the bytes. When the walk fails, the text is rebuilt by
 * widening each byte to the code point of the same value, so the result is always valid. The
 * String overloads pass the string's raw UTF-8 to the byte validator, up to its first zero byte.
 */
#include "engine/files/Utf8Text.h"

#include <cstring>
#include <vector>

namespace Utf8Text
{
bool isValid (const void* data, size_t numBytes) noexcept
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    size_t i = 0;

    while (i < numBytes)
    {
        const auto lead = bytes[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The sequence's length, and the range its second byte must lie in
        // so that the form is the shortest one and no surrogate or value
        // beyond U+10FFFF is encoded.
        size_t length = 0;
        std::uint8_t low = 0x80, high = 0xbf;

        // Leads from 0x80 to 0xc1 (stray continuations and overlong two-byte leads) and from 0xf5
        // to 0xff fall through to the final else. Example: E0 80 80 would be an overlong form, and
        // its second byte, below 0xa0, is refused.
        if (lead >= 0xc2 && lead <= 0xdf)       length = 2;
        else if (lead == 0xe0)                  { length = 3; low = 0xa0; }
        else if (lead >= 0xe1 && lead <= 0xec)  length = 3;
        else if (lead == 0xed)                  { length = 3; high = 0x9f; }
        else if (lead >= 0xee && lead <= 0xef)  length = 3;
        else if (lead == 0xf0)                  { length = 4; low = 0x90; }
        else if (lead >= 0xf1 && lead <= 0xf3)  length = 4;
        else if (lead == 0xf4)                  { length = 4; high = 0x8f; }
        else                                    return false;

        // This is checked before any continuation byte is read, so a sequence cut short by the end
        // never reads past numBytes.
        if (numBytes - i < length)
            return false;

        // Only the second byte has a narrowed range. Later bytes merely have to be continuation
        // bytes of the form 10xxxxxx.
        if (bytes[i + 1] < low || bytes[i + 1] > high)
            return false;

        for (size_t k = 2; k < length; ++k)
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;

        i += length;
    }

    return true;
}

bool isValid (const juce::String& text) noexcept
{
    const auto* bytes = text.toRawUTF8();
    return isValid (bytes, std::strlen (bytes));
}

juce::String fromBytes (const void* data, size_t numBytes)
{
    if (numBytes == 0)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (isValid (bytes, numBytes))
        return juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + numBytes));

    // The extra zero entry terminates the UTF-32 buffer. Each byte becomes the code point with the
    // same value, which is how a Latin-1 byte maps to Unicode.
    std::vector<juce::juce_wchar> characters (numBytes + 1, 0);

    for (size_t i = 0; i < numBytes; ++i)
        characters[i] = (juce::juce_wchar) (juce::uint8) bytes[i];

    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}

juce::String repaired (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    const auto numBytes = std::strlen (bytes);
    // Text that is already valid is returned unchanged, without copying its bytes again.
    return isValid (bytes, numBytes) ? text : fromBytes (bytes, numBytes);
}
}
