#pragma once

#include <juce_core/juce_core.h>

/**
    Text that comes from outside (a settings file, an audio file's metadata, a
    storage file) checked before it becomes a juce::String anyone works with.

    A juce::String keeps whatever bytes it was made from, and its own walks
    (trimming, splitting, searching backwards) trust them to be well-formed
    UTF-8: a damaged byte makes them read outside the text. So damaged text is
    either refused or turned into valid text here, at the edge.

    Threads: any; no state.
*/
namespace Utf8Text
{
    /** True when the bytes are well-formed UTF-8: no stray continuation
        bytes, no sequence cut short, no overlong form, no surrogate and
        nothing above U+10FFFF. */
    bool isValid (const void* data, size_t numBytes) noexcept;

    /** True when the String holds well-formed UTF-8 (up to its first zero byte). */
    bool isValid (const juce::String& text) noexcept;

    /** The bytes as text: UTF-8 when they are valid, otherwise one character
        per byte (as Latin-1), so that nothing is lost and nothing is damaged. */
    juce::String fromBytes (const void* data, size_t numBytes);

    /** The text itself when valid, else its bytes taken one character each. */
    juce::String repaired (const juce::String& text);
}
