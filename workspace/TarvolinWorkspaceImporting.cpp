// Tracks come in: paths become pending tracks, pending tracks are written
// into their groups' storage files, and tracks are copied from another group.

#include "TarvolinWorkspace.h"
#include "GroupVRKImporter.h"
#include "GroupVRKWriter.h"
#include "OpenGroupThread.h"
#include "TarvolinTrackAbbreviations.h"
#include "engine/files/TarvolinProblemReport.h"

namespace
{
    const juce::StringArray importableExtensions { "wav", "aiff", "aif", "caf", "vrk" };

    // Folder patterns, in the order their files join the group.
    const juce::StringArray folderPatterns { "*.wav", "*.aif*", "*.caf" };

    constexpr std::uint32_t pendingImportMarker = 1;

    bool hasImportableExtension (const juce::File& file)
    {
        for (const auto& extension : importableExtensions)
            if (file.hasFileExtension (extension))
                return true;

        return false;
    }
}

//==============================================================================
juce::StringArray TarvolinWorkspace::filterImportableFiles (const juce::StringArray& paths)
{
    juce::StringArray accepted;

    for (const auto& path : paths)
    {
        if (path.trim().isEmpty())
            continue;

        const juce::File item (makeAbsolutePath (path));

        if (item.isDirectory() || (item.existsAsFile() && hasImportableExtension (item)))
            accepted.add (path);
    }

    return accepted;
}

juce::Array<juce::File> TarvolinWorkspace::findAudioFilesInFolder (const juce::File& folder)
{
    juce::Array<juce::File> found;

    // The framework's wildcards follow the file system's letter case, and a
    // listing comes in the folder's own order: match ignoring case, sort by name.
    const auto children = folder.findChildFiles (juce::File::findFiles, false);

    for (const auto& pattern : folderPatterns)
    {
        juce::Array<juce::File> matching;

        for (const auto& child : children)
            if (child.getFileName().matchesWildcard (pattern, true))
                matching.add (child);

        std::sort (matching.begin(), matching.end(), [] (const juce::File& a, const juce::File& b)
        {
            return a.getFileName().compareNatural (b.getFileName()) < 0;
        });

        found.addArray (matching);
    }

    return found;
}

void TarvolinWorkspace::importFiles (const juce::StringArray& paths)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isRunningFlow())
        return;

    const FlowScope flow (*this);
    takeOverviewJobsOffPool();

    for (const auto& path : filterImportableFiles (paths))
    {
        const juce::File item (makeAbsolutePath (path));

        if (item.isDirectory())
        {
            if (auto* group = newGroup (false, false))
            {
                juce::StringArray files;

                for (const auto& file : findAudioFilesInFolder (item))
                    files.add (file.getFullPathName());

                // A name that merely begins with aif is found, then dropped here.
                for (const auto& file : filterImportableFiles (files))
                    addAudioFile (*group, file);
            }

            continue;
        }

        if (item.hasFileExtension ("vrk"))
        {
            // Already open: skipped.
            if (isStoragePathOpen (item.getFullPathName()))
                continue;

            // Taken back if the drag leaves the window.
            juce::String whyNot;

            if (auto* group = openGroup (item.getFullPathName(), &whyNot))
                group->setCommitted (false);
            else if (whyNot.isNotEmpty())
                unreadableImports.addIfNotAlreadyThere (whyNot);

            continue;
        }

        if (getCurrentGroup() == nullptr)
        {
            if (getNumGroups() > 0)
                setCurrentGroup (0);
            else
                newGroup (false, false);
        }

        if (auto* group = getCurrentGroup())
            addAudioFile (*group, item.getFullPathName());
    }

    sendChangeMessage();
}

void TarvolinWorkspace::addAudioFile (Group& group, const juce::String& path)
{
    auto left = std::make_unique<Track> (path, 1);
    const auto numChannels = left->getNumSourceChannels();

    // What could not be read is in the problem list already.
    if (numChannels == 0)
        return;

    const auto rate = left->getSampleRate();
    const auto groupRate = group.getSampleRate();

    // The writer refuses such a file without a word: it is told here.
    if (! GroupVRKWriter::isSupportedSampleRate (rate))
        TarvolinProblemReport::addProblem (path, TarvolinProblemReport::unsupportedSampleRate);

    if (groupRate > 0.0 && rate != groupRate)
        TarvolinProblemReport::addProblem (path, TarvolinProblemReport::differentSampleRate);

    if (group.hasMixedBitDepths())
        TarvolinProblemReport::addProblem (path + " (" + juce::String (left->getBitsPerSample()) + ")",
                                           TarvolinProblemReport::differentBitDepths);

    const auto type = guessDrumTypeFromFileName (path);
    group.insertTrack (std::move (left), type, pendingImportMarker);

    if (numChannels >= 2)
    {
        auto right = std::make_unique<Track> (path, 2);

        if (right->getNumSourceChannels() > 0)
            group.insertTrack (std::move (right), type, pendingImportMarker);
    }
}

//==============================================================================
void TarvolinWorkspace::commitPendingTracks()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isRunningFlow())
        return;

    const FlowScope flow (*this);
    juce::StringArray failures;
    failures.swapWith (unreadableImports);

    // The writers change the groups without their audio lock.
    detachTransport();
    takeOverviewJobsOffPool();

    for (int g = 0; g < getNumGroups(); ++g)
    {
        auto* group = getGroup (g);

        for (int i = 0; i < group->getNumTracks(); ++i)
        {
            auto* track = group->getTrack (i).get();

            if (track == nullptr || track->isImported())
                continue;

            GroupVRKWriter writer (*group, *track);
            runJobOnGroups (writer);
            failures.add (writer.getFailureMessage());

            if (! track->isImported())
            {
                track->setImported (false);
                track->setRemoved (true);
            }
        }
    }

    for (auto& group : groups)
        group->setCommitted (true);

    if (TarvolinProblemReport::hasProblems())
        showCollectedProblems();

    removePendingTracksInFlow();

    if (getCurrentGroup() == nullptr)
        setCurrentGroup (0);

    // Attached again at the rate of the tracks now written.
    setCurrentGroup (getCurrentGroupIndex());
    sendChangeMessage();

    showFailures (failures);
}

void TarvolinWorkspace::removePendingTracks()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isRunningFlow())
        return;

    const FlowScope flow (*this);

    // What this import could not open is not told once it is taken back.
    unreadableImports.clear();
    removePendingTracksInFlow();
}

void TarvolinWorkspace::removePendingTracksInFlow()
{
    takeOverviewJobsOffPool();

    for (auto& group : groups)
        group->removePendingTracks();

    sendChangeMessage();
}

//==============================================================================
void TarvolinWorkspace::importTracksFromGroup (Group* sourceGroup, Group* targetGroup, const std::vector<bool>& selection)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isRunningFlow() || sourceGroup == nullptr || targetGroup == nullptr)
        return;

    const FlowScope flow (*this);
    const juce::WeakReference<Group> source (sourceGroup), target (targetGroup);
    juce::StringArray failures;

    // The importer changes the target without its audio lock, and reads the
    // source's records, which an overview job may be writing.
    detachTransport();
    sourceGroup->takeOverviewJobOffPool();
    targetGroup->takeOverviewJobOffPool();

    for (int i = 0; source != nullptr && target != nullptr && i < source->getNumTracks(); ++i)
    {
        if (i >= (int) selection.size() || ! selection[(size_t) i])
            continue;

        GroupVRKImporter importer (*source, *target, i, "Importing data");
        const auto outcome = prompts.runJob (importer);
        failures.add (importer.getFailureMessage());

        if (outcome == JobOutcome::cancelled)
            break;
    }

    setCurrentGroup (getCurrentGroupIndex());
    sendChangeMessage();

    // A track refused for its sample rate would otherwise be left out unseen.
    if (TarvolinProblemReport::hasProblems())
        showCollectedProblems();

    showFailures (failures);
}
