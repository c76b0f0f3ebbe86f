#pragma once

#include <juce_core/juce_core.h>

/**
    Whether text from outside (a settings file, an audio file's XML metadata,
    a stored value) may be handed to the framework's XML parser.

    That parser reads past its text on bytes that are not UTF-8 and on a
    hexadecimal character reference cut off by the end of the text it parses
    (which may be a piece of the text: a reference named "<...", an entity
    of a document type declaration), and loops for ever on a processing
    instruction ("<?...?>") inside an element followed by text. So text for
    it must be valid UTF-8, must not end inside such a reference, must hold
    no reference named "<...", no document type declaration, and no
    processing instruction but the declaration at its start.

    Threads: any; no state.
*/
namespace XmlInput
{
    bool isSafeToParse (const void* data, size_t numBytes);
    bool isSafeToParse (const juce::String& text);
}
