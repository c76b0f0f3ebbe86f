#pragma once

#include <juce_core/juce_core.h>

class Group;

/**
    What the two export jobs share about a group: the files an export must
    never replace, and whether an export file already stands where a job would
    write. Plain functions, called on the message thread or on a job's thread
    while the message thread waits.
*/
namespace ExportTargets
{
    /** The source file of every track of the group, removed ones included. */
    juce::Array<juce::File> getSourceFiles (const Group& group);

    /** The group's storage file. */
    juce::File getStorageFile (const Group& group);

    /** True when exportFile exists (as a file or a folder) and is none of the
        source files, so that writing the export would replace it. */
    bool isEarlierExport (const juce::File& exportFile, const juce::Array<juce::File>& sourceFiles);
}
