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
    "added.wav" (a source to add), the sources of the imports ("a.wav",
    "b.wav" and "c.wav" at the group's rate, "r48.wav" at 48000 Hz and
    "r32.wav" at 32000 Hz, which the import refuses), "other.vrk" (a group of
    a plain and a processed track to import from), and "exports" with
    earlier exports of the group's tracks.

    The imports run through the workspace, as the import commands, dropped
    files and the command line do: the group is opened, the sources become
    pending tracks and the import is committed, its problems shown; or, from
    another group, as the import-from-group dialog does.
*/
namespace StorageCrashOperations
{
    /** The names of the operations, as the child takes them. */
    juce::StringArray getNames();

    /** Makes the fixture in an empty folder; returns success. */
    bool makeFixture (const juce::File& folder);

    /** Runs operation name on the fixture in folder: what it needs is set up
        first, then beforeChange is called, then the change itself runs.
        atQuestion, when given, is called whenever the user is asked something
        (the problems an import found). Returns true when the change
        completed; otherwise failureMessage, when given, receives what the job
        told the user. */
    bool run (const juce::String& name, const juce::File& folder, const std::function<void()>& beforeChange,
              const std::function<void()>& atQuestion = {}, juce::String* failureMessage = nullptr);

    /** True for the imports, which add tracks to the group's file one by one. */
    bool isImport (const juce::String& name);

    /** The files an operation may change, each to be found as it was before
        the operation or as it is after it. */
    juce::Array<juce::File> getChangedFiles (const juce::String& name, const juce::File& folder);

    /** What a file holds, opened as the program opens it (a storage file
        through a group, which puts back a change cut short): for a storage
        file a first line with the group's name, its analysed flag and its
        display order, then a line per track with its name, its record (less
        the positions in the file, which follow from the rest, and the
        processed peak, which loading works out again) and its samples hashed;
        for any other file its bytes hashed; "<none>" for no file and
        "<does not open>" or "<does not read>" for a storage file that does
        not open or whose samples cannot be read. */
    juce::String fingerprint (const juce::File& file);
}
