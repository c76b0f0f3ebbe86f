#pragma once

#include <juce_core/juce_core.h>

/**
    The endings of the messages of the jobs that change a storage file in
    place (saving, writing and importing tracks): what happened to the file;
    and the whole message of a save that did not happen.
    Each takes the reason in words that follow "because" and gives the rest
    of the sentence after "could not be ... into FILE: ".

    Plain functions; any thread.
*/
namespace StorageChangeText
{
    /** The change was refused before anything was written. */
    juce::String refused (const juce::String& reason);

    /** A write failed and the file was put back (rolledBack), or could not be yet. */
    juce::String failed (const juce::String& reason, bool rolledBack);

    /** The reason a write into a storage file failed on this thread. */
    juce::String lastWriteFailure();

    /** The whole message of a save into path that did not happen, ending as
        one of the above: "The group could not be saved into PATH: ...". A
        save that would replace the file as a whole says the same when it
        refuses the file, so a write-protected file reads alike however it is
        saved. */
    juce::String notSaved (const juce::String& path, const juce::String& ending);
}
