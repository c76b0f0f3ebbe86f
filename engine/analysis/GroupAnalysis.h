#pragma once

#include "engine/analysis/LayerSynthesis.h"
#include "engine/jobs/Job.h"
#include "engine/model/Group.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

/**
    The analysis of one group: reads the unprocessed samples of every active
    track, loads the data files of the group's rate, turns every track into a
    mel spectrogram, factorises the stacked spectrograms of all tracks
    together, rebuilds six layers for every close-microphone track and writes
    all tracks into a new storage file, which becomes the group's storage
    file.

    The group's tracks must be in analysis order (Group::orderTracksForAnalysis):
    close-microphone tracks first, then OH and Other.

    A failed or cancelled analysis leaves the group as it was before: its
    storage file, track order, processed flags, records and knob values
    (which the analysis resets first) and its modified flag, and deletes its
    partial file. An
    analysis in which a layer holds a sample that is not finite counts as
    failed (hasFailed).

    This is the body of the analysis job TarvolinProcess, and plain code that
    tests drive directly. It runs on one thread (the job's) while
    the message thread waits, so it uses the group without its audio lock;
    its kernels spread their work over worker threads of their own. A
    finished track is written into the new file by a writer thread while the
    next one is rebuilt: that track and the file belong to the writer until
    it is waited for, and no record changes meanwhile. It holds the group by
    weak reference and all its buffers until destroyed.
*/
class GroupAnalysis
{
public:
    /** The fixed parameters. */
    static constexpr int numMelBands = 80;
    static constexpr float epsilon = 1.0e-24f;
    static constexpr float continuityWeight = 50.0f;
    static constexpr int numComponents = 10;
    static constexpr int numIterations = 75;
    static constexpr int referenceMinutes = 1;
    static constexpr float templateMinutes = 1.5f;
    static constexpr int templateCopies = 10;
    static constexpr float similarityThreshold = 0.7f;

    /** The values derived from a group for one analysis. */
    struct Values
    {
        double sampleRate = 0.0;
        int transformSize = 0, hopSize = 0, templateLength = 0, numBins = 0;
        int numActiveTracks = 0, numCloseMicTracks = 0, numTomTracks = 0;
        juce::int64 length = 0;
        int numReferenceFrames = 0;
        bool useTemplates = false;
        juce::int64 prependLength = 0, numFrames = 0, prependFrames = 0;
    };

    /** The values for a rate and the group's facts; nothing for a rate that
        is not supported. length is the longest track in samples. */
    static std::optional<Values> computeValues (double sampleRate, int numActiveTracks, int numCloseMicTracks,
                                                int numTomTracks, juce::int64 length);

    /** The new storage file is made in analysisFolder (created when missing),
        whose parent becomes the group's saved folder. numThreads 0: one per core. */
    GroupAnalysis (Group& group, const juce::File& analysisFolder, int numThreads = 0);
    ~GroupAnalysis();

    /**
        Resets the knobs, remembers every track's processed flag and record,
        analyses, and on failure or cancel puts the order, flags, records and
        storage file back. Returns completed when the group has moved onto its
        new analysed file, cancelled when the control asked it to stop, failed
        otherwise (see hasFailed).
    */
    JobOutcome run (const JobControl& control);

    /** True when the last run stopped for another reason than a cancel: a
        layer held a sample that is not finite, a data file was missing or
        damaged, a track could not be read or written. */
    bool hasFailed() const noexcept                         { return failed; }

    /** Why the last run stopped early, for diagnostics; empty after success
        and after a cancel. */
    const juce::String& getProblem() const noexcept        { return problem; }

    const Values& getValues() const noexcept                { return values; }

private:
    struct TrackSnapshot;

    bool analyse();
    bool setParametersForSampleRate (double sampleRate);
    void allocateBuffers();
    bool loadDataFiles (double sampleRate);
    bool runFirstPass();
    bool synthesiseTrack (Track& track, int activeIndex, int closeMicIndex);
    Track* beginTrackPass (bool createFile);
    Track* advanceToNextTrack();
    Track* finishCurrentTrack();
    void releaseCurrentTrackLayers();
    bool finishAnalysis();
    void writeTrack (Track& track, int index, juce::String pendingPath, juce::int64 length);
    bool waitForWriter();

    Track* readCurrentTrack();
    void restoreGroup();
    void freeBuffers();
    bool shouldExit();
    void setProgress (double value);
    JobControl forStage (double start, double end);
    bool fail (const juce::String& why);
    const float* getTemplateFor (DrumType type) const;

    juce::WeakReference<Group> group;
    juce::File analysisFolder;
    int numThreads;
    JobControl control;
    Values values;

    std::vector<TrackSnapshot> snapshots;
    juce::String previousPendingPath, previousSavedFolder;
    bool wasModified = false;
    bool createdPendingFile = false;

    int currentTrack = -1;
    bool secondPass = false, currentTrackWithWriter = false;
    bool failed = false, readFailed = false, cancelled = false;
    std::atomic<bool> writeFailed { false };
    std::thread writer;
    juce::String problem;

    // Data files.
    std::vector<float> window, melBank, interpolationVector;
    std::vector<float> highTomTemplate, lowTomTemplate, floorTomTemplate;

    // First pass and factorisation.
    UninitialisedLargeVector<float> frames, spectra, magnitudes, stacked;
    LargeVector<float> paddedSignal, basis, activations;
    std::vector<std::int32_t> references;
    std::vector<int> referenceCounts;

    // Second pass.
    std::unique_ptr<LayerSynthesis> synthesis;
    LargeVector<float> componentSpectra, prependResynthesis;
    int closeMicTracksDone = 0, activeTracksDone = 0;

    JUCE_DECLARE_NON_COPYABLE (GroupAnalysis)
};
