/*
 * Builds the sentences the storage jobs show: an ending that says what became of the file, and the
 * whole message of a save. For example, notSaved (P, refused (R)) gives "The group could not be
 * saved into P: R. Nothing was written; the file is unchanged."
 */
#include "workspace/StorageChangeText.h"
#include "engine/files/DurableFiles.h"
#include "engine/storage/GroupStorageLayout.h"

namespace StorageChangeText
{
juce::String refused (const juce::String& reason)
{
    return reason + ". Nothing was written; the file is unchanged.";
}

juce::String failed (const juce::String& reason, bool rolledBack)
{
    if (rolledBack)
        return reason + ". The file is unchanged.";

    return reason + ", and the file could not be put back as it was yet. It is put back before it is next "
                    "opened or changed.";
}

juce::String lastWriteFailure()
{
    return DurableFiles::describeError (GroupStorageLayout::getLastWriteError());
}

juce::String notSaved (const juce::String& path, const juce::String& ending)
{
    return "The group could not be saved into " + path + ": " + ending;
}
}
