#include "TarvolinWorkspace.h"
#include "SettingsText.h"
#include "TarvolinSettings.h"
#include "TarvolinTrackAbbreviations.h"
#include "engine/files/FilePaths.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    constexpr int readAheadStopTimeoutMs = 10000;
}

//==============================================================================
TarvolinWorkspace::TarvolinWorkspace (UserPrompts& promptsToUse, juce::AudioTransportSource& transportToUse,
                                      juce::ThreadPool& pool, const Controls& controlsToUse, const juce::File& folder)
    : prompts (promptsToUse),
      transport (transportToUse),
      threadPool (pool),
      controls (controlsToUse),
      userFolder (folder)
{
    JUCE_ASSERT_MESSAGE_THREAD

    openSettingsFile();
    loadRecentFiles();
    loadKeywordsAndFolders();

    currentGroupIndex = -1;
    readAheadThread.startThread();
}

TarvolinWorkspace::~TarvolinWorkspace()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // The audio thread lets go of the groups first.
    detachTransport();
    currentGroupIndex = -1;
    readAheadThread.stopThread (readAheadStopTimeoutMs);

    // Last to first, as closing all groups would: the first ends on top of
    // the recent files. No group is made current on the way, which would
    // prepare it to play and restart the thread.
    while (! groups.empty())
    {
        addToRecentFiles (*groups.back());
        groups.pop_back();
    }

    storeRecentFiles();
    settingsFile->saveIfNeeded();
}

juce::File TarvolinWorkspace::getDefaultUserFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Tarvolin");
}

//==============================================================================
void TarvolinWorkspace::openSettingsFile()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "tarvolin";
    options.filenameSuffix = "config";
    options.folderName = "Tarvolin";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.millisecondsBeforeSaving = settingsSaveDelayMs;
    options.storageFormat = juce::PropertiesFile::storeAsXML;

    // An explicit file: JUCE's Linux default would be ~/Tarvolin/. Damaged
    // text in it never reaches the framework's parser or the program.
    const auto file = userFolder.getChildFile (settingsFileName);
    const auto defaults = TarvolinTrackAbbreviations::getDefaultKeywordSettings();
    settingsFile = SettingsText::openSettingsFile (file, options, defaults);

    // A file that exists but cannot be read keeps the user's lists and
    // folders for whoever can read it: the program runs on defaults and
    // never writes over it.
    if (! settingsFile->isValidFile())
    {
        options.doNotSave = true;
        settingsFile = SettingsText::openSettingsFile (file, options, defaults);
    }
}

void TarvolinWorkspace::loadRecentFiles()
{
    if (! settingsFile->isValidFile())
        return;

    juce::StringArray lines;
    lines.addLines (SettingsText::read (*settingsFile, recentFilesKey));

    // A path that is not absolute here (a Windows path carried over) names
    // no file this program could open.
    for (auto line : lines)
    {
        line = line.trim();

        if (line.isNotEmpty() && juce::File::isAbsolutePath (line) && recentFiles.size() < maxRecentFiles)
            recentFiles.addIfNotAlreadyThere (juce::File (line).getFullPathName());
    }
}

void TarvolinWorkspace::storeRecentFiles()
{
    SettingsText::store (*settingsFile, recentFilesKey, recentFiles.joinIntoString ("\n"));
}

void TarvolinWorkspace::loadKeywordsAndFolders()
{
    TarvolinTrackAbbreviations::getInstance().loadOrStoreDefaultKeywords (*settingsFile);

    auto& settings = TarvolinSettings::getInstance();

    if (settingsFile->isValidFile()
        && (settingsFile->containsKey (TarvolinSettings::exportPathKey)
            || settingsFile->containsKey (TarvolinSettings::tempFileLocationKey)))
        settings.loadPaths (*settingsFile);

    // A relative folder (a Windows path carried over) would be taken from the
    // working folder by the analysis.
    using Field = TarvolinSettings::Field;

    if (! settings.isUnset (Field::tempFileLocation)
        && ! juce::File::isAbsolutePath (settings.getPath (Field::tempFileLocation)))
        settings.setUnset (Field::tempFileLocation, true);
}

//==============================================================================
Group* TarvolinWorkspace::getGroup (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumGroups()) ? groups[(size_t) index].get() : nullptr;
}

int TarvolinWorkspace::indexOfGroup (const Group* group) const noexcept
{
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i].get() == group)
            return (int) i;

    return -1;
}

Track* TarvolinWorkspace::getSelectedTrack() const
{
    auto* group = getCurrentGroup();
    return group != nullptr ? group->getSelectedTrack() : nullptr;
}

int TarvolinWorkspace::getSelectedTrackIndex() const
{
    auto* group = getCurrentGroup();
    return group != nullptr && group->getNumTracks() > 0 ? group->getSelectedTrackIndex() : 0;
}

void TarvolinWorkspace::attachToTransport (Group& group)
{
    // No read-ahead of the transport's own: the group has its buffer.
    transport.setSource (&group, 0, nullptr, group.getSampleRate(), 2);
}

void TarvolinWorkspace::detachTransport()
{
    transport.setSource (nullptr);
    transport.stop();
}

void TarvolinWorkspace::setCurrentGroup (int index)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto* group = getGroup (index))
    {
        currentGroupIndex = index;
        attachToTransport (*group);
        setSelectedTrack (group, group->getSelectedTrackIndex(), true);
    }
    else
    {
        detachTransport();
        currentGroupIndex = -1;
    }

    sendChangeMessage();
}

void TarvolinWorkspace::setSelectedTrack (Group* group, int trackIndex, bool broadcast)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (group == nullptr)
        return;

    group->updatePlaybackTrack (trackIndex);
    group->sendChangeMessage();
    showKnobValues (*group, true);

    if (broadcast)
        sendChangeMessage();
}

void TarvolinWorkspace::showKnobValues (const Group& group, bool setAB)
{
    const auto* track = group.getSelectedTrack();
    const auto knobs = track != nullptr ? track->getKnobValues() : KnobValues {};
    const bool processed = group.isTrackProcessed (group.getSelectedTrackIndex());

    auto setKnob = [] (juce::Slider* knob, float value)
    {
        if (knob != nullptr)
            knob->setValue (value, juce::dontSendNotification);
    };

    setKnob (controls.focusKnob, processed ? knobs.focus : 0.0f);
    setKnob (controls.fineKnob, processed ? knobs.fine : 0.0f);

    if (controls.bypassButton != nullptr)
        controls.bypassButton->setToggleState (processed && knobs.bypass, juce::dontSendNotification);

    if (! setAB || controls.abButton == nullptr)
        return;

    // Its enablement for a processed track follows the main component's
    // change handling.
    if (processed)
    {
        controls.abButton->setToggleState (track != nullptr && track->isSetBSelected(), juce::dontSendNotification);
    }
    else
    {
        controls.abButton->setEnabled (false);
        controls.abButton->setToggleState (false, juce::dontSendNotification);
    }
}

//==============================================================================
juce::String TarvolinWorkspace::makeAbsolutePath (const juce::String& path)
{
    return fileFromPath (path.trim().unquoted().trim()).getFullPathName();
}

bool TarvolinWorkspace::isStoragePathOpen (const juce::String& path) const
{
    const auto wanted = makeAbsolutePath (path);

    if (wanted.isEmpty())
        return false;

    for (const auto& group : groups)
        if (makeAbsolutePath (group->getStoragePath()) == wanted)
            return true;

    return false;
}

void TarvolinWorkspace::addToRecentFiles (const Group& group)
{
    // A working file is deleted with its group: it has no place among the
    // files the user can open again.
    if (group.isNeverSaved())
        return;

    const auto path = makeAbsolutePath (group.getStoragePath());

    if (! juce::File (path).existsAsFile())
        return;

    recentFiles.removeString (path);
    recentFiles.insert (0, path);
    recentFiles.removeRange (maxRecentFiles, recentFiles.size());
}

void TarvolinWorkspace::listenTo (Group& group)
{
    if (controls.waveViewer != nullptr)
        group.addChangeListener (controls.waveViewer);

    group.addChangeListener (this);
}

Group* TarvolinWorkspace::adoptGroup (std::unique_ptr<Group> group, int insertIndex)
{
    auto* added = group.get();
    listenTo (*added);

    if (insertIndex < 0 || insertIndex >= getNumGroups())
        groups.push_back (std::move (group));
    else
        groups.insert (groups.begin() + insertIndex, std::move (group));

    addToRecentFiles (*added);
    setCurrentGroup (indexOfGroup (added));
    return added;
}

Group* TarvolinWorkspace::addGroup (std::unique_ptr<Group> group, int insertIndex)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (group == nullptr || ! group->isLoadedOk())
        return nullptr;

    if (isStoragePathOpen (group->getStoragePath()))
    {
        // The file is the open group's: the refused copy must not delete it.
        group->setNeverSaved (false);
        return nullptr;
    }

    return adoptGroup (std::move (group), insertIndex);
}

void TarvolinWorkspace::removeGroup (int index)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* group = getGroup (index);

    if (group == nullptr)
    {
        sendChangeMessage();
        return;
    }

    addToRecentFiles (*group);

    const bool wasCurrent = index == currentGroupIndex;
    const bool wasBefore = index < currentGroupIndex;
    const auto nextIndex = juce::jmax (0, currentGroupIndex - 1);

    if (wasCurrent)
        transport.setSource (nullptr);

    // Its overview job is taken off the pool (or waited for) by the group.
    groups.erase (groups.begin() + index);

    if (wasCurrent)
        setCurrentGroup (nextIndex < getNumGroups() ? nextIndex : getNumGroups() - 1);
    else if (wasBefore)
        setCurrentGroup (currentGroupIndex - 1);
    else
        sendChangeMessage();
}

bool TarvolinWorkspace::reorderGroups (const std::vector<int>& newOrder)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (newOrder.size() != groups.size())
        return false;

    std::vector<bool> taken (groups.size(), false);

    for (auto index : newOrder)
    {
        if (! juce::isPositiveAndBelow (index, getNumGroups()) || taken[(size_t) index])
            return false;

        taken[(size_t) index] = true;
    }

    const auto* current = getCurrentGroup();
    std::vector<std::unique_ptr<Group>> reordered;

    for (auto index : newOrder)
        reordered.push_back (std::move (groups[(size_t) index]));

    groups = std::move (reordered);

    // The same group, so the transport keeps playing it.
    currentGroupIndex = indexOfGroup (current);
    sendChangeMessage();
    return true;
}

void TarvolinWorkspace::changeListenerCallback (juce::ChangeBroadcaster*)
{
    sendChangeMessage();
}

//==============================================================================
void TarvolinWorkspace::takeOverviewJobsOffPool()
{
    for (auto& group : groups)
        group->takeOverviewJobOffPool();
}

JobOutcome TarvolinWorkspace::runJobOnGroups (Job& job)
{
    // The job's window runs the message loop while the job changes groups
    // without a lock: every change still to be told is told now, so that no
    // listener reads a group in the middle of the job.
    for (auto& group : groups)
        group->dispatchPendingMessages();

    dispatchPendingMessages();
    return prompts.runJob (job);
}

void TarvolinWorkspace::resetZoom()
{
    if (controls.zoomSlider != nullptr)
        controls.zoomSlider->setValue (0.0, juce::sendNotificationSync);
}

void TarvolinWorkspace::showFailures (const juce::StringArray& failures)
{
    juce::StringArray distinct (failures);
    distinct.removeEmptyStrings();
    distinct.removeDuplicates (false);

    if (! distinct.isEmpty())
        prompts.warn (distinct.joinIntoString ("\n"));
}
