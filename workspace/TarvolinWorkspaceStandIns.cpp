// Stand-ins for the importing and closing flows, until those land.

#include "TarvolinWorkspace.h"
#include "GroupVRKImporter.h"

// Runs one import job into target for each selected track index of source, up to the shorter of
// the track count and the selection. A false entry skips that track, and job outcomes are not
// checked.
void TarvolinWorkspace::importTracksFromGroup (Group* source, Group* target, const std::vector<bool>& selection)
{
    if (source == nullptr || target == nullptr)
        return;

    const bool hadTracks = target->getNumTracks() > 0;

    // The transport lets go only when the target is the current group; the current group is
    // reselected after the imports.
    if (getCurrentGroup() == target)
        detachTransport();

    for (int i = 0; i < source->getNumTracks() && i < (int) selection.size(); ++i)
    {
        if (! selection[(size_t) i])
            continue;

        GroupVRKImporter importer (*source, *target, i, "Importing data");
        prompts.runJob (importer);
    }

    juce::ignoreUnused (hadTracks);
    setCurrentGroup (getCurrentGroupIndex());
    sendChangeMessage();
}

// Asks only when the group has tracks and is modified or never saved; otherwise the group is
// removed at once. Only No (result 2) removes it and makes the previous group current. Any other
// answer keeps it and returns false.
bool TarvolinWorkspace::closeGroup (int index, bool offerNoToAll)
{
    auto* group = getGroup (index);

    if (group == nullptr || group->getNumTracks() == 0 || ! (group->isModified() || group->isNeverSaved()))
    {
        removeGroup (index);
        return true;
    }

    juce::ignoreUnused (offerNoToAll);
    const auto answer = prompts.ask ({ "Warning", "The group " + group->getName() + " is not saved. Would you like to save it now?",
                                       { { "Yes", 1, UserPrompts::Key::none }, { "No", 2, UserPrompts::Key::none },
                                         { "Cancel", 0, UserPrompts::Key::escapeKey } }, {} });

    if (answer.result == 2)
    {
        removeGroup (index);
        setCurrentGroup (index > 0 ? index - 1 : 0);
        return true;
    }

    setCurrentGroup (currentGroupIndex);
    return false;
}
