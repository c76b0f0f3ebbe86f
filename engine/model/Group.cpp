/*
 * Implements Group: a list of drum tracks backed by one storage file, with a display order over
 * track indices, a playback track and a selected track. Construction either opens an existing file
 * through the StorageFileKeeper and loads its tracks, or picks a fresh randomly named working
 * file. Track indices are positions in the owned list. Removing a track normally only marks it
 * removed; only removePendingTracks and orderTracksForAnalysis renumber, rewriting displayOrder,
 * playbackTrack, selectedTrack and trackToRemove to match. Fields the audio side reads change
 * under audioLock. While the transport plays, removals and track switches are queued and applied
 * in applyPendingTrackChanges.
 */
#include "engine/model/Group.h"
#include "engine/files/Diagnostics.h"
#include "engine/files/FilePaths.h"
#include "engine/files/TarvolinProblemReport.h"
#include "engine/storage/GroupStorageLayout.h"
#include "engine/storage/RandomName.h"

#include <algorithm>

namespace
{
    // Shared by all groups; each new unsaved group takes the next number for its default name,
    // starting at 1.
    std::atomic<int> newGroupCounter { 1 };

    // The drum types in the order the analysis wants its tracks.
    constexpr std::array<std::uint32_t, 8> analysisTypeOrder { 2, 4, 128, 8, 16, 32, 64, 1 };
}

//==============================================================================
Group::Group (const juce::String& path, juce::TimeSliceThread& thread, juce::AudioTransportSource* transportToUse,
              juce::ThreadPool* poolForOverviews, const juce::File& workingFolder, Access accessToFiles)
    : fileKeeper (std::make_unique<StorageFileKeeper> (accessToFiles == Access::readWrite)),
      playback (std::make_unique<GroupPlayback> (*this, audioLock, thread, transportToUse)),
      overviewJob (std::make_unique<GroupOverviewJob> (*this, poolForOverviews))
{
    // Surrounding spaces and quotes are stripped before the path is tried as a file; an empty path
    // or one that names no file makes a new group instead.
    const auto cleanPath = path.trim().unquoted();
    const auto file = fileFromPath (cleanPath);

    if (cleanPath.isNotEmpty() && file.existsAsFile())
    {
        // Whatever happens while loading, this is the user's file: never
        // deleted with the group.
        storagePath = cleanPath;
        neverSaved = false;
        ownStorageFile = true;

        // Only opened leads to loading; openRefusalDetail keeps the keeper's explanation for
        // getOpenRefusalMessage.
        switch (fileKeeper->open (file, openRefusalDetail))
        {
            case StorageFileKeeper::Opening::opened:                openRefusal = OpenRefusal::none; break;
            case StorageFileKeeper::Opening::openInAnotherProgram:  openRefusal = OpenRefusal::openInAnotherProgram; break;
            case StorageFileKeeper::Opening::openInThisProgram:     openRefusal = OpenRefusal::openInThisProgram; break;
            case StorageFileKeeper::Opening::unfinishedChange:      openRefusal = OpenRefusal::unfinishedChange; break;
        }

        // A refused group keeps the path but has no tracks and loadedOk false.
        if (openRefusal == OpenRefusal::none)
            loadFromFile (file);
        else
            loadedOk = false;
    }
    else
    {
        name = "Group-" + juce::String (newGroupCounter++);

        // A default-constructed File means no folder was given.
        const auto folder = workingFolder == juce::File() ? getDefaultWorkingFolder() : workingFolder;
        folder.createDirectory();
        auto workingFile = folder.getChildFile (makeRandomName());

        // Draws names until one is free, so an existing file is never taken over and later deleted
        // as a never-saved working file.
        while (workingFile.exists())
            workingFile = folder.getChildFile (makeRandomName());

        storagePath = workingFile.getFullPathName();
        analysed = false;
        analysisNeeded = true;
        neverSaved = true;
        loadedOk = true;

        // The file comes with the first write; until then the group expects none.
        fileKeeper->noteWritten (workingFile);
    }

    // Insertions during loading set modified; this clears it for every branch.
    modified = false;

    // Made here: the first weak reference makes the master, which is not
    // thread-safe, and job threads take references too.
    juce::WeakReference<Group> first (this);
}

// Order matters: the overview job and playback, which use the tracks and the file, go first; then
// the tracks; then any unfinished file change is rolled back; then a never-saved working file is
// deleted; only then are the locks released.
Group::~Group()
{
    // The overview job may be running on the tracks; the read-ahead may be
    // reading the file.
    overviewJob.reset();
    playback.reset();
    tracks.clear (true);

    // A change that never ended is undone before anything else touches the file.
    juce::String unused;
    // The problem text has nowhere to go from a destructor and is dropped.
    fileKeeper->rollBackChange (unused);

    // Only a new group's own working file is deleted; a loaded or saved file has neverSaved false.
    if (neverSaved)
        getStorageFile().deleteFile();

    // The locks go last, once nothing of this group works on its files.
    fileKeeper.reset();
    // After this, weak references handed out, including those held by job threads, read as null.
    masterReference.clear();
}

juce::File Group::getDefaultWorkingFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Tarvolin");
}

std::vector<Track*> Group::getTrackPointers() const
{
    // Raw pointers in list order, removed tracks included; the group keeps ownership.
    return { tracks.begin(), tracks.end() };
}

juce::File Group::getStorageFile() const
{
    return fileFromPath (storagePath);
}

juce::String Group::getOpenRefusalMessage() const
{
    switch (openRefusal)
    {
        case OpenRefusal::none:
            return {};

        case OpenRefusal::openInAnotherProgram:
            return "The file " + storagePath + " is open in another program, so it cannot be opened here. "
                   "Close it there first. The file is unchanged.";

        case OpenRefusal::openInThisProgram:
            return "The file " + storagePath + " is already open in another group. The file is unchanged.";

        case OpenRefusal::unfinishedChange:
            return "The file " + storagePath + " was left half-changed when the program stopped, and it could not be "
                   "put back as it was (" + openRefusalDetail + "). It was not opened; it is put back the next time "
                   "it is opened where it can be written.";
    }

    return {};
}

void Group::loadFromFile (const juce::File& file)
{
    // An unreadable file leaves the reader invalid, and the group nameless and empty.
    TarvolinFormatReader reader (file.createInputStream().release());

    if (! reader.isValid())
    {
        loadedOk = false;
        name = {};
        return;
    }

    name = reader.getGroupName();

    // Tracks are added in record order, so track i matches record i and the reader's track i.
    for (int i = 0; i < reader.getNumRecords(); ++i)
    {
        const auto& record = reader.getRecords()[(size_t) i];
        auto track = std::make_unique<Track> (reader.getTrackNames()[i], record, reader.getMetadata (i));
        auto* added = track.get();

        // A type that is not exactly one bit would be lost or doubled by the
        // analysis order; the file is outside input.
        const auto type = isValidDrumType (record.drumType) ? static_cast<DrumType> (record.drumType) : DrumType::other;
        // insertTrack marks the group modified and needing analysis; the end of loading sets both
        // back from the file.
        insertTrack (std::move (track), type, record.importMarker);

        // getSampleRate is the first imported track's rate, and this track is marked imported only
        // further down. So the first track finds 0 and is not compared, and each later one is
        // compared with the first.
        const auto groupRate = getSampleRate();

        if (groupRate > 0.0 && added->getSampleRate() != groupRate)
            TarvolinProblemReport::addProblem (storagePath, TarvolinProblemReport::differentSampleRate);

        if (hasMixedBitDepths())
            TarvolinProblemReport::addProblem (storagePath + " (" + juce::String (added->getBitsPerSample()) + ")",
                                               TarvolinProblemReport::differentBitDepths);

        // The buffers must exist before their pointers are collected for the reader to fill.
        added->allocateOverviewBuffers();
        reader.setCurrentTrack (i);

        // One pointer per processed channel layer; the reader fills them from the current track's
        // stored overview blocks.
        std::array<float*, GroupStorageLayout::numProcessedChannels> overviews;

        for (int k = 0; k < GroupStorageLayout::numProcessedChannels; ++k)
            overviews[(size_t) k] = added->getLayerOverview (k);

        reader.readTrackOverviews (overviews.data());
        const auto* unprocessed = overviews[(size_t) GroupStorageLayout::unprocessedChannel];
        // The unprocessed layer is also copied into the track's main overview.
        std::copy (unprocessed, unprocessed + Track::overviewSize, added->getOverview());
        added->updateProcessedOverview();
        added->setImported (true);
    }

    {
        // displayOrder and the playback and selected indices are read by the audio side, so they
        // change under the lock.
        const juce::ScopedLock scope (audioLock);
        displayOrder = reader.getDisplayOrder();
        // Both start at the first active track in display order, or -1 when there is none.
        playbackTrack = selectedTrack = getTrackAtOrderPosition (0);
    }

    // The knob cache follows the newly selected track.
    refreshCachedKnobs();
    analysed = reader.isAnalysed();
    analysisNeeded = ! analysed;
    neverSaved = false;
    loadedOk = true;
    modified = false;
    // As after the group's own writes, the file as loaded becomes the one the keeper expects the
    // next change to start from.
    fileKeeper->noteWritten (file);
}

//==============================================================================
bool Group::isActive (int index) const
{
    // Removed tracks keep their slot and index; this tells them apart from live ones.
    return isValidIndex (index) && ! tracks.getUnchecked (index)->isRemoved();
}

int Group::findFirstActiveTrack() const
{
    for (int i = 0; i < tracks.size(); ++i)
        if (isActive (i))
            return i;

    return -1;
}

bool Group::loopCoversWholeGroup() const
{
    return playback->loopCovers (getTotalLength());
}

// Takes ownership of a new track and appends it, adding its index at the end of displayOrder
// unless it is already listed; null is ignored.
void Group::insertTrack (std::unique_ptr<Track> track, DrumType type, std::uint32_t importMarker)
{
    if (track == nullptr)
        return;

    auto& added = *track;

    // The lambda runs under audioLock inside applyInsertion, so ownership passes to the list only
    // there, while the audio side is held off.
    applyInsertion (added, type, importMarker, [this, &track]
    {
        tracks.add (track.release());
        const auto index = tracks.size() - 1;

        if (std::find (displayOrder.begin(), displayOrder.end(), index) == displayOrder.end())
            displayOrder.push_back (index);
    });
}

// Brings back a track the list already owns, by clearing its removed mark; a track not in the list
// is refused.
void Group::insertTrack (Track& trackInList, DrumType type, std::uint32_t importMarker)
{
    if (tracks.indexOf (&trackInList) < 0)
    {
        jassertfalse;
        return;
    }

    applyInsertion (trackInList, type, importMarker, [&trackInList] { trackInList.setRemoved (false); });
}

void Group::applyInsertion (Track& track, DrumType type, std::uint32_t importMarker,
                            const std::function<void()>& changeTrackList)
{
    track.setDrumType (type);
    track.setImportMarker (importMarker);

    {
        const juce::ScopedLock scope (audioLock);
        // A loop over the whole group stays whole: one spanning 10 s is stretched to 12 s when a
        // 12 s track arrives.
        const bool covered = loopCoversWholeGroup();   // before the total length changes
        changeTrackList();

        if (covered)
            playback->setWholeLoopRange (getTotalLength());
    }

    modified = true;
    analysisNeeded = true;

    // With no playback track yet, as on the first insert into an empty group, playback switches to
    // the first shown track.
    if (playbackTrack < 0)
        if (const auto first = getTrackAtOrderPosition (0); first >= 0)
            switchPlaybackTrackNow (first);

    sendChangeMessage();
}

// Marks the track removed rather than deleting it, so indices stay valid; returns false only for
// an index out of range.
bool Group::removeTrack (int index)
{
    if (! isValidIndex (index))
        return false;

    // Picked before marking: the search skips this index by value. With displayOrder {2,0,1},
    // removing 0 picks 2, and removing 2 picks 0.
    if (index == playbackTrack)
    {
        // The nearest active track shown before it, else after it, else track 0.
        int next = 0;
        const auto entry = (int) (std::find (displayOrder.begin(), displayOrder.end(), index) - displayOrder.begin());

        auto searchFrom = [&] (int from, int step)
        {
            for (int e = from; e >= 0 && e < (int) displayOrder.size(); e += step)
                if (displayOrder[(size_t) e] != index && isActive (displayOrder[(size_t) e]))
                    return displayOrder[(size_t) e];

            return -1;
        };

        if (const auto before = searchFrom (entry - 1, -1); before >= 0)
            next = before;
        else if (const auto after = searchFrom (entry + 1, 1); after >= 0)
            next = after;

        // updatePlaybackTrack queues the switch while playing and switches at once when stopped.
        updatePlaybackTrack (next);
    }

    {
        const juce::ScopedLock scope (audioLock);

        // While playing, the audio callback applies the mark in applyPendingTrackChanges.
        if (playback->isTransportPlaying())
        {
            trackToRemove = index;
            removalPending = true;
        }
        else
        {
            const bool covered = loopCoversWholeGroup();
            tracks.getUnchecked (index)->setRemoved (true);

            if (covered)
                playback->setWholeLoopRange (getTotalLength());
        }
    }

    analysisNeeded = true;
    modified = true;
    sendChangeMessage();
    return true;
}

// Deletes every track not marked imported, such as one whose write was refused, shifts every index
// past it down, and returns how many went.
int Group::removePendingTracks()
{
    int numRemoved = 0;
    bool laterTracksRenumbered = false;

    // Freed once the lock is released: freeing their buffers under it would
    // hold up the audio callback.
    std::vector<std::unique_ptr<Track>> removed;

    {
        const juce::ScopedLock scope (audioLock);
        const bool covered = loopCoversWholeGroup();

        // Walks backwards, so removing index i does not shift indices still to be visited.
        for (int i = tracks.size(); --i >= 0;)
        {
            auto* track = tracks.getUnchecked (i);

            if (track->isImported())
                continue;

            // Notes whether an imported track followed a removed one; those now have lower
            // indices, which the open reader must follow.
            for (int later = i + 1; later < tracks.size(); ++later)
                laterTracksRenumbered = laterTracksRenumbered || tracks.getUnchecked (later)->isImported();

            // The analysis backup must not keep a pointer to a freed track.
            tracksBackup.removeAllInstancesOf (track);
            removed.emplace_back (tracks.removeAndReturn (i));

            // Every index after the removed one moves down by one.
            displayOrder.erase (std::remove (displayOrder.begin(), displayOrder.end(), i), displayOrder.end());

            for (auto& entry : displayOrder)
                if (entry > i)
                    --entry;

            // Removing index 1 turns a playback index of 3 into 2, and an index of 1 into -1,
            // which is handled after the loop.
            for (auto* index : { &playbackTrack, &selectedTrack })
            {
                if (*index == i)
                    *index = -1;
                else if (*index > i)
                    --*index;
            }

            // A queued removal of this very track is dropped.
            if (trackToRemove == i)
                removalPending = false;
            else if (trackToRemove > i)
                --trackToRemove;

            ++numRemoved;
        }

        if (numRemoved > 0 && covered)
            playback->setWholeLoopRange (getTotalLength());
    }

    // Diagnostics and freeing happen outside the lock.
    for (auto& track : removed)
    {
        printDiagnostic ("Removed " + track->getPath());
        track.reset();
    }

    if (numRemoved == 0)
        return 0;

    // A selection or playback track lost with a removed track falls back to the first shown track,
    // or to none.
    if (selectedTrack < 0 || playbackTrack < 0)
    {
        const auto first = getTrackAtOrderPosition (0);

        if (first >= 0)
        {
            switchPlaybackTrackNow (first);
        }
        else
        {
            const juce::ScopedLock scope (audioLock);
            playbackTrack = selectedTrack = -1;
            trackChangePending = false;
        }
    }

    // The file never listed these tracks, so it stays as it is; the tracks
    // written after them now have the numbers the file gives them.
    if (laterTracksRenumbered && hasStorageFileOnDisk())
        openStorageReader (true);

    {
        const juce::ScopedLock scope (audioLock);
        // Playback is pointed again at playbackTrack, whose index may have changed above.
        playback->followTrack (playbackTrack);
    }

    return numRemoved;
}

bool Group::hasStorageFileOnDisk() const
{
    return fileFromPath (storagePath).existsAsFile();
}

// Moves the track shown at fromPosition to stand before the one shown at toPosition and returns
// its new position; positions count active tracks only. With order {A,B,C}, moving 0 to 2 gives
// {B,A,C} and returns 1.
int Group::moveTrackInOrder (int fromPosition, int toPosition)
{
    const auto moved = getTrackAtOrderPosition (fromPosition);

    // An invalid fromPosition gives -1; the same position is returned unchanged.
    if (moved < 0 || fromPosition == toPosition)
        return moved < 0 ? -1 : fromPosition;

    const auto target = getTrackAtOrderPosition (toPosition);
    displayOrder.erase (std::find (displayOrder.begin(), displayOrder.end(), moved));

    // Shown just before the track that stood at toPosition; after the last one
    // when there is none.
    const auto before = target >= 0 ? std::find (displayOrder.begin(), displayOrder.end(), target) : displayOrder.end();
    displayOrder.insert (before, moved);

    return getOrderPosition (moved);
}

// Counts only active entries: with order {3,1,2} and track 1 removed, position 1 maps to 2.
int Group::getTrackAtOrderPosition (int displayPosition) const
{
    if (displayPosition < 0)
        return -1;

    for (auto index : displayOrder)
        if (isActive (index) && displayPosition-- == 0)
            return index;

    return -1;
}

// The inverse of getTrackAtOrderPosition; -1 for a removed or unknown index.
int Group::getOrderPosition (int index) const
{
    if (! isActive (index))
        return -1;

    int displayPosition = 0;

    for (auto entry : displayOrder)
    {
        if (entry == index)
            return displayPosition;

        if (isActive (entry))
            ++displayPosition;
    }

    return -1;
}

int Group::getNumActiveTracks() const
{
    int count = 0;

    for (auto* track : tracks)
        if (! track->isRemoved())
            ++count;

    return count;
}

// Reorders the track list itself by drum type for the analysis and returns the playback track's
// new index. The old list and display order are kept for restoreOrderAfterFailedAnalysis.
int Group::orderTracksForAnalysis()
{
    const juce::ScopedLock scope (audioLock);

    tracksBackup.clearQuick();
    tracksBackup.addArray (tracks.begin(), tracks.size());
    displayOrderBackup = displayOrder;

    std::vector<int> newIndexOf ((size_t) tracks.size(), -1);
    juce::Array<Track*> ordered;

    // All kicks in list order, then snares, hi-hats, high, low and floor toms, overheads, other;
    // [snare, kick, OH] becomes [kick, snare, OH] with newIndexOf {1,0,2}.
    for (auto type : analysisTypeOrder)
        for (int i = 0; i < tracks.size(); ++i)
            if (newIndexOf[(size_t) i] < 0 && (static_cast<std::uint32_t> (tracks.getUnchecked (i)->getDrumType()) & type) != 0)
            {
                newIndexOf[(size_t) i] = ordered.size();
                ordered.add (tracks.getUnchecked (i));
            }

    // A track of no known type still goes last, once.
    for (int i = 0; i < tracks.size(); ++i)
        if (newIndexOf[(size_t) i] < 0)
        {
            newIndexOf[(size_t) i] = ordered.size();
            ordered.add (tracks.getUnchecked (i));
        }

    // The display keeps showing the same tracks; only their indices are translated.
    for (auto& entry : displayOrder)
        if (juce::isPositiveAndBelow (entry, (int) newIndexOf.size()))
            entry = newIndexOf[(size_t) entry];

    // clearQuick(false) empties the list without deleting; the same Track objects go back in the
    // new order.
    tracks.clearQuick (false);
    tracks.addArray (ordered);

    // -1 when there is no valid playback track.
    return isValidIndex (playbackTrack) ? newIndexOf[(size_t) playbackTrack] : -1;
}

void Group::restoreOrderAfterFailedAnalysis()
{
    {
        const juce::ScopedLock scope (audioLock);

        // The backup is used only if it still holds exactly the current tracks;
        // removePendingTracks shrinks it, so it then no longer matches.
        if (tracksBackup.size() == tracks.size()
             && std::all_of (tracksBackup.begin(), tracksBackup.end(), [this] (auto* t) { return tracks.contains (t); }))
        {
            tracks.clearQuick (false);
            tracks.addArray (tracksBackup);
            displayOrder = displayOrderBackup;
        }
    }

    // The analysis put the knobs back too.
    refreshCachedKnobs();
}

//==============================================================================
void Group::switchPlaybackTrackNow (int index)
{
    {
        // Selection and playback move together, and any queued switch is dropped.
        const juce::ScopedLock scope (audioLock);
        playbackTrack = selectedTrack = index;
        trackChangePending = false;
        playback->followTrack (index);
    }

    // The knobs are refreshed and listeners told once the lock is released.
    refreshCachedKnobs();
    sendChangeMessage();
}

// Returns false for an invalid index. An invalid index falls back to track 0 while playing, else
// to the first active track. While playing, the switch is only queued.
bool Group::updatePlaybackTrack (int index)
{
    const juce::ScopedLock scope (audioLock);

    if (index == playbackTrack)
    {
        // Coming back to the playing track cancels a switch not yet made.
        if (trackChangePending)
        {
            selectedTrack = index;
            trackChangePending = false;
            refreshCachedKnobs();
        }

        return true;
    }

    const bool valid = isValidIndex (index);
    const auto target = valid ? index : (playback->isTransportPlaying() ? 0 : findFirstActiveTrack());

    if (playback->isTransportPlaying())
    {
        selectedTrack = target;
        trackChangePending = true;
    }
    else if (target >= 0 && target != playbackTrack)
    {
        switchPlaybackTrackNow (target);
    }

    return valid;
}

// Steps to the previous active entry in display order; a selection missing from displayOrder gives
// the first shown track.
int Group::getPreviousTrackIndex() const
{
    if (tracks.isEmpty())
        return -1;

    const auto entry = (int) (std::find (displayOrder.begin(), displayOrder.end(), selectedTrack) - displayOrder.begin());

    if (entry >= (int) displayOrder.size())
        return getTrackAtOrderPosition (0);

    for (int e = entry - 1; e >= 0; --e)
        if (isActive (displayOrder[(size_t) e]))
            return displayOrder[(size_t) e];

    // From the first entry shown, track 0; when that one is removed, the
    // first track still in the group.
    const auto first = findFirstActiveTrack();
    // Keeps the current selection when no track is active.
    return first >= 0 ? first : selectedTrack;
}

int Group::getNextTrackIndex() const
{
    if (tracks.isEmpty())
        return -1;

    const auto entry = (int) (std::find (displayOrder.begin(), displayOrder.end(), selectedTrack) - displayOrder.begin());

    if (entry >= (int) displayOrder.size())
        return getTrackAtOrderPosition (0);

    for (int e = entry + 1; e < (int) displayOrder.size(); ++e)
        if (isActive (displayOrder[(size_t) e]))
            return displayOrder[(size_t) e];

    // At the last shown track the selection stays put.
    return selectedTrack;
}

Track* Group::getSelectedTrack() const
{
    return isActive (selectedTrack) ? tracks.getUnchecked (selectedTrack) : nullptr;
}

int Group::getSelectedTrackIndex() const
{
    return isActive (selectedTrack) ? selectedTrack : -1;
}

int Group::getPlaybackTrackIndex() const
{
    const juce::ScopedLock scope (audioLock);
    return playbackTrack;
}

// Copies the selected track's knobs into the atomics that getCachedKnobs reads; with no selection
// the KnobValues defaults are cached.
void Group::refreshCachedKnobs()
{
    KnobValues knobs;

    if (auto* track = getSelectedTrack())
        knobs = track->getKnobValues();

    cachedFocus = knobs.focus;
    cachedFine = knobs.fine;
    cachedBypass = knobs.bypass;
}

KnobValues Group::getCachedKnobs() const noexcept
{
    return { cachedFocus.load(), cachedFine.load(), cachedBypass.load() };
}

void Group::setSelectedTrackKnobs (float focus, float fine, bool bypass)
{
    if (auto* track = getSelectedTrack())
    {
        track->setKnobValues (focus, fine, bypass);
        modified = true;
    }

    refreshCachedKnobs();
}

bool Group::toggleABSetup()
{
    auto* track = getSelectedTrack();
    // With no selected track, nothing is toggled and true is returned.
    const bool setB = track == nullptr || track->toggleABSetup();
    refreshCachedKnobs();
    return setB;
}

void Group::resetKnobsForAnalysis()
{
    for (auto* track : tracks)
        track->setKnobValues (0.0f, 0.0f, false);

    cachedFocus = 0.0f;
    cachedFine = 0.0f;
    cachedBypass = false;
    modified = true;
}

//==============================================================================
namespace
{
    // Counts tracks not marked removed whose type bits pass the predicate.
    template <typename Predicate>
    int countActive (const juce::OwnedArray<Track>& tracks, Predicate predicate)
    {
        int count = 0;

        for (auto* track : tracks)
            if (! track->isRemoved() && predicate (static_cast<std::uint32_t> (track->getDrumType())))
                ++count;

        return count;
    }
}

// Bit masks from DrumType: kick 2, snare 4, hi-hat 128, toms 8|16|32.
bool Group::hasKickTrack() const        { return countActive (tracks, [] (auto type) { return (type & 2) != 0; }) > 0; }
bool Group::hasSnareTrack() const       { return countActive (tracks, [] (auto type) { return (type & 4) != 0; }) > 0; }
bool Group::hasHiHatTrack() const       { return countActive (tracks, [] (auto type) { return (type & 128) != 0; }) > 0; }
bool Group::hasTomTracks() const        { return getNumTomTracks() > 0; }
int Group::getNumTomTracks() const      { return countActive (tracks, [] (auto type) { return (type & (8 | 16 | 32)) != 0; }); }
// 65 is overhead 64 plus other 1; every other type counts as a close microphone, as in
// isCloseMicrophone.
int Group::getNumCloseMicTracks() const { return countActive (tracks, [] (auto type) { return (type & 65) == 0; }); }
bool Group::hasHiHatReference() const   { return hasKickTrack() || hasSnareTrack() || hasTomTracks(); }

bool Group::hasRemovedTracks() const
{
    for (auto* track : tracks)
        if (track->isRemoved())
            return true;

    return false;
}

// Only imported tracks count, each compared with the one before; depths 24, 24, 16 return true at
// the third.
bool Group::hasMixedBitDepths() const
{
    int bits = -1;

    for (auto* track : tracks)
    {
        if (! track->isImported())
            continue;

        if (bits >= 0 && track->getBitsPerSample() != bits)
            return true;

        bits = track->getBitsPerSample();
    }

    return false;
}

//==============================================================================
void Group::setStoragePath (const juce::String& newPath)
{
    storagePath = newPath;
    neverSaved = false;
    followStorageFiles();
}

void Group::setFileName (const juce::String& file)
{
    savedFile = file;
    followStorageFiles();
}

void Group::followStorageFiles()
{
    // After an analysis the group works on a new file and keeps the user's
    // file it came from; both stay locked until it is saved or closed.
    fileKeeper->follow (getStorageFile(), fileFromPath (savedFile));
}

void Group::setSavedFolder (const juce::String& folder)
{
    savedFolder = folder;
    neverSaved = false;
}

juce::WeakReference<Track> Group::getTrack (int index) const
{
    return isValidIndex (index) ? tracks.getUnchecked (index) : nullptr;
}

juce::String Group::getTrackName (int index) const
{
    return isValidIndex (index) ? tracks.getUnchecked (index)->getPath() : juce::String();
}

DrumType Group::getTrackDrumType (int index) const
{
    return isValidIndex (index) ? tracks.getUnchecked (index)->getDrumType() : DrumType::other;
}

void Group::setTrackDrumType (int index, DrumType type)
{
    if (isValidIndex (index) && tracks.getUnchecked (index)->setDrumType (type))
    {
        modified = true;
        analysisNeeded = true;
    }
}

bool Group::isTrackImported (int index) const
{
    return isValidIndex (index) && tracks.getUnchecked (index)->isImported();
}

bool Group::isTrackProcessed (int index) const
{
    return isValidIndex (index) && tracks.getUnchecked (index)->isProcessed();
}

double Group::getSampleRate() const
{
    // The first written track's: a track whose write was refused stays listed
    // until it is taken out, and its rate is the one it was refused for.
    for (auto* track : tracks)
        if (track->isImported())
            return track->getSampleRate();

    return 0.0;
}

// The longest track among those at track 0's rate, removed ones included; tracks at another rate
// are ignored.
juce::int64 Group::getTotalLength() const
{
    const juce::ScopedLock scope (audioLock);

    if (tracks.isEmpty())
        return 0;

    const auto rate = tracks.getUnchecked (0)->getSampleRate();
    juce::int64 length = 0;

    for (auto* track : tracks)
        if (track->getSampleRate() == rate)
            length = juce::jmax (length, track->getLength());

    return length;
}

float Group::getSelectedTrackPeak() const
{
    auto* track = getSelectedTrack();
    // A peak of 1.0 is given when nothing is selected.
    return track != nullptr ? track->getPeak() : 1.0f;
}

const float* Group::getSelectedTrackOverview() const
{
    auto* track = getSelectedTrack();
    return track != nullptr ? track->getOverview() : nullptr;
}

const float* Group::getSelectedTrackProcessedOverview() const
{
    auto* track = getSelectedTrack();
    return track != nullptr && track->isImported() && track->isProcessed() ? track->getProcessedOverview() : nullptr;
}

//==============================================================================
void Group::renderSelectedTrackOverview()
{
    auto* track = getSelectedTrack();

    if (track == nullptr || ! track->isImported() || ! track->isProcessed())
        return;

    track->updateProcessedOverview();
    sendChangeMessage();
}

//==============================================================================
juce::int64 Group::getTrackRegionOffset (int index, bool throughTrack) const
{
    return GroupStorageLayout::getRegionOffset (getTrackPointers(), index, throughTrack);
}

// The overview blocks end the region, at its start plus its size minus the blocks' size; start
// 1000, size 500 and overviews 100 give 1400.
juce::int64 Group::getTrackOverviewOffset (int index) const
{
    if (! isValidIndex (index))
        return -1;

    // From the track's own record: a track being written has no region in the file yet.
    const auto& record = tracks.getUnchecked (index)->getRecord();
    return getTrackRegionOffset (index, false) + GroupStorageLayout::getRegionSize (record)
             - GroupStorageLayout::getOverviewBlocksSize (record);
}

int Group::getNumStoredTracks() const
{
    return (int) std::count_if (tracks.begin(), tracks.end(), [] (const Track* track) { return track->isImported(); });
}

bool Group::writeTrackSamples (const juce::String& path, int trackIndex, int regionIndex,
                               juce::int64 start, juce::int64 count)
{
    if (! isValidIndex (trackIndex) || ! isValidIndex (regionIndex))
        return false;

    const bool written = GroupStorageLayout::writeTrackSamples (fileFromPath (path), *tracks.getUnchecked (trackIndex),
                                                                getTrackRegionOffset (regionIndex, false), start, count);
    noteStorageWrite (path, written);
    return written;
}

bool Group::writeTrackOverviews (const juce::String& path, int trackIndex, int regionIndex)
{
    if (! isValidIndex (trackIndex) || ! isValidIndex (regionIndex))
        return false;

    const bool written = GroupStorageLayout::writeTrackOverviews (fileFromPath (path), *tracks.getUnchecked (trackIndex),
                                                                  getTrackOverviewOffset (regionIndex));
    noteStorageWrite (path, written);
    return written;
}

void Group::noteStorageWrite (const juce::String& path, bool written)
{
    // Writes outside a change are the group's own too (a working file being
    // filled): the file as they leave it is the one the next change expects.
    if (written && ! fileKeeper->isChanging() && fileFromPath (path) == getStorageFile())
        fileKeeper->noteWritten (getStorageFile());
}

// Writing to the group's own file outside a running change wraps the trailer in a change of its
// own, starting where the last track's region ends. A write elsewhere, or inside a running change,
// is not wrapped.
bool Group::writeStorageTrailer (const juce::String& path)
{
    const auto file = fileFromPath (path);
    const bool inPlace = file == getStorageFile();
    const bool ownChange = inPlace && ! fileKeeper->isChanging();
    juce::String problem;

    if (ownChange)
    {
        const auto numTracks = tracks.size();

        if (! beginStorageChange (numTracks > 0 ? getTrackRegionOffset (numTracks - 1, true) : 0, problem))
            return false;
    }

    // Only the tracks chosen for storage, with the display order rewritten for them.
    const auto table = GroupStorageLayout::selectStoredTracks (getTrackPointers(), displayOrder);

    if (! GroupStorageLayout::writeStorageTrailer (file, table.tracks, name, table.displayOrder, analysed))
    {
        if (ownChange)
            rollBackStorageChange (problem);

        return false;
    }

    // modified stays true when the commit fails.
    if (ownChange && ! commitStorageChange (problem))
        return false;

    modified = false;

    // Reopened so playback reads the file with its new trailer.
    if (inPlace)
        openStorageReader (false);

    return true;
}

bool Group::beginStorageChange (juce::int64 changeStart, juce::String& problem)
{
    // The user's file must survive a crash; a working file no one has saved need not.
    return fileKeeper->beginChange (getStorageFile(), changeStart, ! neverSaved, problem);
}

bool Group::commitStorageChange (juce::String& problem)
{
    return fileKeeper->commitChange (problem);
}

bool Group::rollBackStorageChange (juce::String& problem)
{
    return fileKeeper->rollBackChange (problem);
}

bool Group::isChangingStorage() const noexcept
{
    return fileKeeper->isChanging();
}

bool Group::holdsLockOn (const juce::File& file) const
{
    return fileKeeper->holdsLockOn (file);
}

void Group::adoptFileLock (std::unique_ptr<AdvisoryFileLock> lock)
{
    fileKeeper->adopt (std::move (lock));
}

void Group::openStorageReader (bool force)
{
    // Imported tracks are the ones the file lists.
    playback->openReader (fileFromPath (storagePath), force, getNumStoredTracks());
}

//==============================================================================
const Track* Group::getTrackToRender() const noexcept
{
    // An invalid or -1 playback index gives null.
    return isValidIndex (playbackTrack) ? tracks.getUnchecked (playbackTrack) : nullptr;
}

// Applies what removeTrack and updatePlaybackTrack queued while playing. A queued removal comes
// first and moves playback to the selection; a queued switch then does the same and points
// playback at the new track.
void Group::applyPendingTrackChanges()
{
    if (removalPending)
    {
        const bool covered = loopCoversWholeGroup();

        if (isValidIndex (trackToRemove))
            tracks.getUnchecked (trackToRemove)->setRemoved (true);

        removalPending = false;

        // With no active track left there is nothing to play, so the transport is stopped.
        if (getNumActiveTracks() > 0)
        {
            playbackTrack = selectedTrack;
            refreshCachedKnobs();
        }
        else
        {
            // Stopping waits for this callback to end: leave it to the message thread.
            playback->stopTransportLater();
        }

        if (covered)
            playback->setWholeLoopRange (getTotalLength());

        sendChangeMessage();
    }

    if (trackChangePending)
    {
        playbackTrack = selectedTrack;
        playback->followTrack (playbackTrack);
        refreshCachedKnobs();
        trackChangePending = false;
        sendChangeMessage();
    }
}
