// The small flows: stepping through tracks, A/B, removing tracks, and the
// switches and folders kept in the settings file.

#include "TarvolinWorkspace.h"
#include "ProblemWarnings.h"
#include "SettingsText.h"
#include "engine/files/TarvolinProblemReport.h"

// Steps back from the current group's selected track. With no current group, or an empty one, it
// calls setSelectedTrack for that group with track 0, as long as any group is open. A change
// message goes out either way.
void TarvolinWorkspace::selectPreviousTrack()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto* group = getCurrentGroup(); group != nullptr && group->getNumTracks() > 0)
        setSelectedTrack (group, group->getPreviousTrackIndex(), true);
    else if (getNumGroups() > 0)
        setSelectedTrack (group, 0, true);

    sendChangeMessage();
}

// Works like selectPreviousTrack, stepping forward instead.
void TarvolinWorkspace::selectNextTrack()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto* group = getCurrentGroup(); group != nullptr && group->getNumTracks() > 0)
        setSelectedTrack (group, group->getNextTrackIndex(), true);
    else if (getNumGroups() > 0)
        setSelectedTrack (group, 0, true);

    sendChangeMessage();
}

// Returns what the group's own toggle returns. Without a current group or a selected track it
// returns false, and still sends a change message.
bool TarvolinWorkspace::toggleABSetup()
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* group = getCurrentGroup();

    if (group == nullptr || group->getSelectedTrack() == nullptr)
    {
        sendChangeMessage();
        return false;
    }

    const bool setB = group->toggleABSetup();
    showKnobValues (*group, false);
    group->queueOverviewJob();

    sendChangeMessage();
    return setB;
}

void TarvolinWorkspace::removeTrackFromGroup (int trackIndex, int groupIndex)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* group = getGroup (groupIndex);

    // Nothing is removed unless that group has a selected track; trackIndex is passed on
    // unchecked.
    if (group == nullptr || group->getSelectedTrack() == nullptr)
        return;

    group->removeTrack (trackIndex);
    sendChangeMessage();
}

//==============================================================================
bool TarvolinWorkspace::isFirstTime()
{
    // Returns true only the first time for a given settings file: the key is written right after,
    // and TRUE in any letter case counts as already seen.
    if (settingsFile->getValue (firstTimeKey).equalsIgnoreCase ("TRUE"))
        return false;

    settingsFile->setValue (firstTimeKey, "TRUE");
    return true;
}

namespace
{
    // Only the short-track and long-track warnings have a settings key; every other code maps to
    // nullptr.
    const char* getWarningKey (int code)
    {
        switch (code)
        {
            case TarvolinProblemReport::shortTracksWarning: return TarvolinWorkspace::shortTracksWarningKey;
            case TarvolinProblemReport::longTracksWarning:  return TarvolinWorkspace::longTracksWarningKey;
            default:                                        return nullptr;
        }
    }
}

bool TarvolinWorkspace::isWarningEnabled (int code) const
{
    // A code without a key is always enabled, so disableWarning leaves it alone.
    const auto* key = getWarningKey (code);

    // Any stored text switches the warning off.
    return key == nullptr || settingsFile->getValue (key).isEmpty();
}

void TarvolinWorkspace::disableWarning (int code)
{
    if (const auto* key = getWarningKey (code))
        settingsFile->setValue (key, "FALSE");
}

juce::Array<int> TarvolinWorkspace::getDisabledWarningCodes() const
{
    juce::Array<int> codes;

    // Walks every code from differentBitDepths to largeGroupWarning inclusive; only codes with a
    // key can end up in the list.
    for (int code = TarvolinProblemReport::differentBitDepths; code <= TarvolinProblemReport::largeGroupWarning; ++code)
        if (! isWarningEnabled (code))
            codes.add (code);

    return codes;
}

void TarvolinWorkspace::disableWarnings (const juce::Array<int>& codes)
{
    for (auto code : codes)
        disableWarning (code);
}

// Shows the collected problems with the already disabled codes passed in, then disables each code
// the report hands back.
void TarvolinWorkspace::showCollectedProblems()
{
    JUCE_ASSERT_MESSAGE_THREAD

    disableWarnings (TarvolinProblemReport::showWarnings (prompts, getDisabledWarningCodes()));
}

//==============================================================================
juce::File TarvolinWorkspace::getDocumentsFolder()
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // Falls back to the home folder when the documents folder is not a directory.
    return documents.isDirectory() ? documents : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::File TarvolinWorkspace::getStoredFolder (const char* key) const
{
    // A relative path, an empty value or a folder that no longer exists all fall back to the
    // documents folder.
    const auto stored = SettingsText::read (*settingsFile, key).trim();

    // A Windows path carried over, or a folder since removed.
    if (juce::File::isAbsolutePath (stored) && juce::File (stored).isDirectory())
        return juce::File (stored);

    return getDocumentsFolder();
}

juce::File TarvolinWorkspace::getLastViewedFolder() const           { return getStoredFolder (lastViewedFolderKey); }
juce::File TarvolinWorkspace::getLastViewedImportFolder() const     { return getStoredFolder (lastViewedImportFolderKey); }
juce::File TarvolinWorkspace::getLastExportFolder() const           { return getStoredFolder (lastExportFolderKey); }

void TarvolinWorkspace::setLastViewedFolder (const juce::File& folder)
{
    SettingsText::store (*settingsFile, lastViewedFolderKey, folder.getFullPathName());
}

void TarvolinWorkspace::setLastViewedImportFolder (const juce::File& folder)
{
    SettingsText::store (*settingsFile, lastViewedImportFolderKey, folder.getFullPathName());
}

void TarvolinWorkspace::setLastExportFolder (const juce::File& folder)
{
    SettingsText::store (*settingsFile, lastExportFolderKey, folder.getFullPathName());
}

// Uses the folder of the group's first track when that name is an absolute path whose parent
// exists. Otherwise, and for a null or empty group, it uses the documents folder.
juce::File TarvolinWorkspace::getSourceFolder (const Group* group)
{
    if (group == nullptr || group->getNumTracks() == 0)
        return getDocumentsFolder();

    // Track paths come from storage files, possibly written on Windows.
    const auto path = group->getTrackName (0);

    if (juce::File::isAbsolutePath (path))
        if (const auto folder = juce::File (path).getParentDirectory(); folder.isDirectory())
            return folder;

    return getDocumentsFolder();
}

juce::File TarvolinWorkspace::getDefaultExportFolder() const
{
    return getSourceFolder (getCurrentGroup());
}

juce::File TarvolinWorkspace::getGroupSourceFolder (int groupIndex) const
{
    return getSourceFolder (getGroup (groupIndex));
}
