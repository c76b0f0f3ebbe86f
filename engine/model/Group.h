#pragma once

#include "engine/model/GroupOverviewJob.h"
#include "engine/model/Track.h"
#include "engine/playback/GroupPlayback.h"
#include "engine/storage/StorageFileKeeper.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/**
    One multitrack drum recording: a list of tracks with a display order, a name,
    the group storage file it works on, the selection and the cached knob values
    of the selected track, and the writer of its storage file (through
    GroupStorageLayout). It is also the audio source that plays the group over
    its loop range: its GroupPlayback does the playing, its GroupOverviewJob
    refreshes the selected track's processed overview.

    The workspace owns the groups; a group owns its tracks, its playback and
    its overview job; everyone else holds weak references to groups and tracks.

    A group is its files' only writer: it locks its storage file (and, after
    an analysis moved it onto a new working file, the user's file it came
    from) for as long as it is open, checks before every change in place that
    the file is the one it last read or wrote, and changes the user's file
    only through journalled changes (beginStorageChange), which a crash
    leaves as the version before or after. Its StorageFileKeeper holds all of
    that.

    Threads:
    - The model and storage operations run on the message thread, or on a job's
      thread while the message thread waits; the overview job runs on the
      thread pool.
    - The audio callback (GroupPlayback) runs under audioLock. The message
      thread changes the playback track under audioLock, or, while the
      transport plays, hands it to the callback through the pending flags,
      which the callback applies between short faded pieces. Structural
      changes of the track list take audioLock too; tracks leaving the list
      are freed after it is released.
    - The cached knobs are atomics read by the audio thread and written
      without the lock.
*/
class Group : public juce::PositionableAudioSource,
              public juce::ChangeBroadcaster
{
public:
    /** What a group may do with the files it works on. */
    enum class Access
    {
        readWrite,      // the group's own files, locked for as long as it is open
        readOnly        // only read, e.g. the source of an import: no lock held, nothing written
    };

    /** Loads the group from the storage file at path, or, when path names no
        file, makes a new group "Group-<n>" working on a new file with a random
        name in workingFolder (by default "Tarvolin" in the user's application
        data folder). The thread, transport and pool are not owned; the transport
        and the pool may be null.

        A group with readWrite access holds a lock on its file for as long as
        it is open; a file that another program (or another group) holds is
        not loaded (see getOpenRefusal). Opening a file first puts back a
        change that a stopped run left half done. */
    Group (const juce::String& path, juce::TimeSliceThread& readAheadThread,
           juce::AudioTransportSource* transport, juce::ThreadPool* overviewPool = nullptr,
           const juce::File& workingFolder = {}, Access access = Access::readWrite);

    ~Group() override;

    /** The folder of new groups' working files when none is given. */
    static juce::File getDefaultWorkingFolder();

    //==============================================================================
    // Track list and order

    /** Appends a new track (which the group then owns) with this drum type and
        import marker. */
    void insertTrack (std::unique_ptr<Track> track, DrumType type, std::uint32_t importMarker);

    /** Inserts a track of the list again: only its removed flag is cleared. */
    void insertTrack (Track& trackInList, DrumType type, std::uint32_t importMarker);

    /** Marks a track removed (at once, or by the audio callback while playing). */
    bool removeTrack (int index);

    /** Deletes every track not yet imported, renumbering the display order and
        the selection; returns how many went. The tracks leave the list under
        audioLock and are freed after it. The storage file never listed them
        and is not written. */
    int removePendingTracks();

    /** Moves the track shown at fromPosition to be shown at toPosition (beyond
        the end: the end); returns its new display position. */
    int moveTrackInOrder (int fromPosition, int toPosition);

    int getTrackAtOrderPosition (int displayPosition) const;
    int getOrderPosition (int index) const;
    int getNumActiveTracks() const;
    int getNumTracks() const                                { return tracks.size(); }
    const std::vector<int>& getDisplayOrder() const noexcept { return displayOrder; }

    /** Sorts the track list by drum type for the analysis, keeping what is
        shown; returns the playback track's new index (-1 when none). */
    int orderTracksForAnalysis();

    /** Puts back the track list and display order of the last sort, and
        reads the selected track's knobs again. */
    void restoreOrderAfterFailedAnalysis();

    //==============================================================================
    // Selection and knobs

    bool updatePlaybackTrack (int index);

    /** The track shown one entry before the selected one, removed tracks
        stepped over; from the first entry, track 0 (or the first track still
        in the group when track 0 is removed). */
    int getPreviousTrackIndex() const;
    int getNextTrackIndex() const;
    Track* getSelectedTrack() const;
    int getSelectedTrackIndex() const;
    int getPlaybackTrackIndex() const;

    void setSelectedTrackKnobs (float focus, float fine, bool bypass);
    bool toggleABSetup();
    /** Zeroes every track's knobs and the cached ones. Called by the analysis
        on its own thread: it tells no listener, the analyse flow broadcasts
        once the job is done. */
    void resetKnobsForAnalysis();
    KnobValues getCachedKnobs() const noexcept;

    //==============================================================================
    // Type tests (active tracks only, except hasRemovedTracks)

    bool hasKickTrack() const;
    bool hasSnareTrack() const;
    bool hasHiHatTrack() const;
    bool hasTomTracks() const;
    bool hasHiHatReference() const;
    int getNumTomTracks() const;
    int getNumCloseMicTracks() const;
    bool hasRemovedTracks() const;
    bool hasMixedBitDepths() const;

    //==============================================================================
    // Accessors

    const juce::String& getName() const noexcept            { return name; }
    void setName (const juce::String& newName)               { name = newName; }
    const juce::String& getStoragePath() const noexcept     { return storagePath; }
    void setStoragePath (const juce::String& newPath);
    const juce::String& getPendingStoragePath() const noexcept { return pendingStoragePath; }
    void setPendingStoragePath (const juce::String& path)   { pendingStoragePath = path; }
    const juce::String& getFileName() const noexcept        { return savedFile; }
    void setFileName (const juce::String& file);
    const juce::String& getSavedFolder() const noexcept     { return savedFolder; }
    void setSavedFolder (const juce::String& folder);
    bool isNeverSaved() const noexcept                       { return neverSaved; }
    void setNeverSaved (bool shouldBeNeverSaved) noexcept    { neverSaved = shouldBeNeverSaved; }
    bool isModified() const noexcept                         { return modified; }
    void setModified (bool isNowModified) noexcept           { modified = isNowModified; }
    bool isAnalysed() const noexcept                         { return analysed; }
    void setAnalysed (bool isNowAnalysed) noexcept           { analysed = isNowAnalysed; }
    bool needsAnalysis() const noexcept                      { return analysisNeeded; }
    void setNeedsAnalysis (bool shouldAnalyse) noexcept      { analysisNeeded = shouldAnalyse; }
    bool isLoadedOk() const noexcept                         { return loadedOk; }

    /** Why a file was not loaded, where that is not a file that cannot be read. */
    enum class OpenRefusal
    {
        none,
        openInAnotherProgram,   // another program holds the file's lock
        openInThisProgram,      // another group of this program has it open
        unfinishedChange        // a change cut short could not be put back
    };

    OpenRefusal getOpenRefusal() const noexcept              { return openRefusal; }

    /** The refusal in the user's words ("The file ... is open in another
        program. ..."); empty when the group was not refused. */
    juce::String getOpenRefusalMessage() const;
    bool hasStorageFile() const noexcept                     { return ownStorageFile; }
    void setHasStorageFile (bool hasFile) noexcept           { ownStorageFile = hasFile; }
    bool isCommitted() const noexcept                        { return committed; }
    void setCommitted (bool isNowCommitted) noexcept         { committed = isNowCommitted; }

    juce::WeakReference<Track> getTrack (int index) const;
    int indexOfTrack (const Track* track) const              { return tracks.indexOf (track); }
    juce::String getTrackName (int index) const;
    DrumType getTrackDrumType (int index) const;
    void setTrackDrumType (int index, DrumType type);
    bool isTrackImported (int index) const;
    bool isTrackProcessed (int index) const;
    /** The rate of the first track written into the storage file; 0 before any. */
    double getSampleRate() const;
    float getSelectedTrackPeak() const;
    const float* getSelectedTrackOverview() const;
    const float* getSelectedTrackProcessedOverview() const;

    //==============================================================================
    // Overview job

    /** Queues the processed-overview refresh on the pool given at construction,
        unless the pool already holds a job. */
    void queueOverviewJob()                                  { overviewJob->queue(); }

    /** Takes the overview job off the pool (doing a queued one's refresh
        here, taking a finished one's result in) or waits for a running one:
        before a flow changes the group's tracks or records, which the job
        reads. Message thread. */
    void takeOverviewJobOffPool()                            { overviewJob->takeOffPool(); }

    /** The overview job itself, e.g. to queue it on a pool by hand (it then
        renders the track that the last queueOverviewJob picked). */
    GroupOverviewJob& getOverviewJob() noexcept              { return *overviewJob; }

    /** The overview job's work done at once, on the calling thread: the
        selected track's processed overview, when it is imported and
        processed, and a change broadcast. */
    void renderSelectedTrackOverview();

    //==============================================================================
    // Storage (the layout is GroupStorageLayout's)

    /** Sum of the region sizes of tracks 0 to index-1 (to index when
        throughTrack); -1 for an index that is not a track. A track not yet
        written, or refused by its write, has no region. */
    juce::int64 getTrackRegionOffset (int index, bool throughTrack) const;

    /** Where the overview blocks of track index go: the end of its region,
        as its record makes it, after the regions before it. */
    juce::int64 getTrackOverviewOffset (int index) const;

    /** The tracks whose samples are in the storage file (imported): the
        only ones its track table lists, in list order. */
    int getNumStoredTracks() const;

    /** Writes samples start to start+count-1 of track trackIndex into region
        regionIndex of the file at path. */
    bool writeTrackSamples (const juce::String& path, int trackIndex, int regionIndex,
                            juce::int64 start, juce::int64 count);

    /** Writes the overview blocks of track trackIndex into region regionIndex. */
    bool writeTrackOverviews (const juce::String& path, int trackIndex, int regionIndex);

    /** Writes the trailer; clears the modified flag only when it was written.
        It lists only the tracks whose samples are in the file (imported), so
        the file opens whatever tracks still wait for their write or were
        refused by it. Playback follows the group's own file when it gained
        tracks. Written into the group's own file outside a storage change, it
        is a change of its own: the file keeps its old trailer unless the new
        one is whole. */
    bool writeStorageTrailer (const juce::String& path);

    /**
        Begins a change of the group's own storage file in place, from
        changeStart (where the regions before it end) to the file's end: the
        writes that follow append a region or rewrite the trailer. The user's
        file (any group that is not neverSaved) gets a journal, so that after a
        crash it opens as the version before the change or after it.

        Refused, with the reason in problem (words that follow "because") and
        nothing written, when the group is only reading, another program holds
        the file, or the file is not the one the group last read or wrote (replaced,
        removed, grown or shrunk behind its back), or when the file or its
        folder cannot be written.
    */
    bool beginStorageChange (juce::int64 changeStart, juce::String& problem);

    /** Makes the change durable and ends it. When that fails the file is put
        back as it was (problem says why). */
    bool commitStorageChange (juce::String& problem);

    /** Puts the file back as it was before the change and ends it. When that
        fails, a journalled file is put back before the next change or when it
        is next opened. */
    bool rollBackStorageChange (juce::String& problem);

    bool isChangingStorage() const noexcept;

    /** True when the group holds the lock on this file (its storage file, or
        the user's file it keeps after an analysis). */
    bool holdsLockOn (const juce::File& file) const;

    /** Takes over the lock on a file that is about to become the group's
        storage file (a saved copy that took the chosen file's place). */
    void adoptFileLock (std::unique_ptr<AdvisoryFileLock> lock);

    /** Reopens the playback reader on the storage file when forced or when its
        track count differs from the group's. Never call on the audio thread. */
    void openStorageReader (bool force);

    //==============================================================================
    // Playback (GroupPlayback's)

    void prepareToPlay (int samplesPerBlockExpected, double) override  { playback->prepareToPlay (samplesPerBlockExpected); }
    void releaseResources() override                         { playback->releaseResources(); }
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override { playback->getNextAudioBlock (info); }
    void setNextReadPosition (juce::int64 newPosition) override { playback->setNextReadPosition (newPosition); }
    juce::int64 getNextReadPosition() const override         { return playback->getNextReadPosition(); }
    juce::int64 getTotalLength() const override;
    bool isLooping() const override                          { return playback->isLooping(); }
    void setLooping (bool shouldLoop) override               { playback->setLooping (shouldLoop); }

    void setLoopStart (juce::int64 value)                    { playback->setLoopStart (value); }
    void setLoopEnd (juce::int64 value)                      { playback->setLoopEnd (value); }
    juce::int64 getLoopStart() const                         { return playback->getLoopStart(); }
    juce::int64 getLoopEnd() const                           { return playback->getLoopEnd(); }

    float getMeterValue() const noexcept                     { return playback->getMeterValue(); }
    bool getClipFlag() const noexcept                        { return playback->getClipFlag(); }
    void resetClipFlag() noexcept                            { playback->resetClipFlag(); }
    void clearMeterWindows()                                 { playback->clearMeterWindows(); }

    /** The level knob's value, shared by every group. */
    static void setMasterGainInput (float value) noexcept    { GroupPlayback::setMasterGainInput (value); }
    static float getMasterGainInput() noexcept               { return GroupPlayback::getMasterGainInput(); }

    /** The gain of a level input: 0.1756 x 10^(0.7983 v) - 0.1037 above 0.08,
        1.25 v up to it. */
    static float getMasterGain (float input) noexcept        { return GroupPlayback::getMasterGain (input); }

    /** Samples of a fade at a loop end or a change. */
    static constexpr int fadeLength = GroupPlayback::fadeLength;

    TarvolinBuffer& getReadAheadBuffer() noexcept            { return playback->getReadAheadBuffer(); }
    juce::uint64 getNumUnderruns() const                     { return playback->getReadAheadBuffer().getNumMisses(); }

private:
    friend class GroupPlayback;

    // What the playback asks of the model, on the audio thread under audioLock.
    bool hasPendingTrackChange() const noexcept              { return trackChangePending || removalPending; }
    const Track* getTrackToRender() const noexcept;
    void applyPendingTrackChanges();

    void loadFromFile (const juce::File& file);
    bool isValidIndex (int index) const noexcept             { return juce::isPositiveAndBelow (index, tracks.size()); }
    bool isActive (int index) const;
    int findFirstActiveTrack() const;
    bool loopCoversWholeGroup() const;

    /** The common part of both insertTrack forms; changeTrackList runs under audioLock. */
    void applyInsertion (Track&, DrumType, std::uint32_t importMarker, const std::function<void()>& changeTrackList);
    void refreshCachedKnobs();
    void switchPlaybackTrackNow (int index);
    bool hasStorageFileOnDisk() const;
    std::vector<Track*> getTrackPointers() const;
    juce::File getStorageFile() const;
    void noteStorageWrite (const juce::String& path, bool written);
    void followStorageFiles();

    bool committed = false;
    juce::String storagePath, pendingStoragePath, name, savedFile, savedFolder;
    bool neverSaved = false;
    juce::OwnedArray<Track> tracks;
    std::vector<int> displayOrder;
    juce::Array<Track*> tracksBackup;
    std::vector<int> displayOrderBackup;

    std::atomic<float> cachedFocus { 0.0f }, cachedFine { 0.0f };
    std::atomic<bool> cachedBypass { false };

    int playbackTrack = -1, selectedTrack = -1, trackToRemove = -1;
    bool trackChangePending = false, removalPending = false;
    bool modified = false, analysed = false, analysisNeeded = false;
    bool loadedOk = false, ownStorageFile = false;
    OpenRefusal openRefusal = OpenRefusal::none;
    juce::String openRefusalDetail;
    std::unique_ptr<StorageFileKeeper> fileKeeper;

    juce::CriticalSection audioLock;
    std::unique_ptr<GroupPlayback> playback;
    std::unique_ptr<GroupOverviewJob> overviewJob;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Group)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Group)
};
