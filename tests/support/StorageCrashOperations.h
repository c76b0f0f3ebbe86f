#pragma once

#include <juce_core/juce_core.h>
#include <functional>

/**
    The operations of the crash tests, shared by the test and the child process
    it kills: each changes files of a fixture folder the way the program does
    (through its jobs), and what the files hold is summed up in fingerprints
    that tell the version before an operation from the one after it.

    The fixture folder holds "group.vrk" (a saved, analysed group of a plain
    and a processed track), "earlier.vrk" (an older save of another group),
    "added.wav" (a source to add), and "exports" with earlier exports of the
    group's tracks.
*/
namespace StorageCrashOperations
{
    /** The names of the operations, as the child takes them. */
    juce::StringArray getNames();

    /** Makes the fixture in an empty folder; returns success. */
    bool makeFixture (const juce::File& folder);

    /** Runs operation name on the fixture in folder: what it needs is set up
        first, then beforeChange is called, then the change itself runs.
        Returns true when the change completed. */
    bool run (const juce::String& name, const juce::File& folder, const std::function<void()>& beforeChange);

    /** The files an operation may change, each to be found as it was before
        the operation or as it is after it. */
    juce::Array<juce::File> getChangedFiles (const juce::String& name, const juce::File& folder);

    /** What a file holds, opened as the program opens it (a storage file
        through a group, which puts back a change cut short): for a storage
        file the group's name, its records and every track's samples, hashed;
        for any other file its bytes hashed; "<none>" for no file and
        "<does not open>" for a storage file that does not open. */
    juce::String fingerprint (const juce::File& file);
}
