#pragma once

#include "engine/jobs/Job.h"
#include "engine/model/DrumType.h"
#include "engine/model/KnobValues.h"
#include "engine/model/TrackRecord.h"
#include "engine/storage/LargeBufferAllocator.h"

#include <juce_events/juce_events.h>
#include <array>
#include <memory>
#include <vector>

/**
    One mono drum track of a group: its source file, its samples and the six
    processed layers while a job needs them, the waveform overviews, the
    per-track knob values and drum type, and the 144-byte record that the group
    storage file keeps.

    A group owns its tracks; everyone else holds a juce::WeakReference, which
    becomes empty when the track is deleted.

    Threads: the group and the jobs call these on the message thread or on a
    job's thread while the message thread waits. The knob values are also
    read by the audio thread and the overview job's pool thread: they sit
    behind a spin lock held only for the few values of a set. The overview
    job renders on its pool thread into buffers of its own and hands the
    result to setProcessedOverview on the message thread.
*/
class Track : public juce::ChangeBroadcaster
{
public:
    static constexpr int overviewSize = 16384;
    static constexpr int numLayerSlots = 10;
    static constexpr int numStoredLayers = 6;

    /** A track from channel sourceChannel (1 = left or mono, 2 = right) of an
        audio file; opens the file at once, reporting problems to the problem list. */
    Track (const juce::String& path, int sourceChannel);

    /** A track from a record and metadata stored in a group storage file. */
    Track (const juce::String& path, const TrackRecord& record, const juce::StringPairArray& metadata);

    ~Track() override;

    //==============================================================================
    /** Reads the source file's format facts into the record; returns its channel
        count, 0 when it is missing, unreadable or too short. */
    int openSourceFile();

    /** Makes the samples buffer length zeroed floats, and every layer buffer
        that does not hold exactly length floats likewise. */
    void allocateLayerBuffers (juce::int64 length);

    /** Makes the samples buffer length zeroed floats and leaves the layer
        buffers alone: for jobs that move an unprocessed track only. */
    void allocateSampleBuffer (juce::int64 length);

    /** Frees the samples buffer and every layer buffer. */
    void freeLayerBuffers();

    /** Allocates the layer-overview slots and, where missing, the overview,
        processed overview and residual overview. */
    void allocateOverviewBuffers();

    /** Computes the overview (and the layer overviews of a processed track)
        and the peak from the samples. */
    void computeOverview();

    /** Applies the render law at the selected knob set to the overview points. */
    void updateProcessedOverview();

    /** The render law at these knobs applied to the overview points, written
        into processed and residual (overviewSize floats each); returns the
        processed peak. Changes nothing of the track. */
    float renderProcessedOverview (KnobValues knobs, float* processed, float* residual) const;

    /** Takes in a processed and residual overview and their peak. */
    void setProcessedOverview (const float* processed, const float* residual, float processedPeak);

    /** A new track with this track's path, record and metadata that takes over
        its samples and layers and copies its overviews. */
    std::unique_ptr<Track> copyIntoNewTrack();

    /** Sets the processed flag, remembering the old one; returns the old one. */
    bool setProcessedFlag (bool shouldBeProcessed);

    /** Puts back the flag that the last setProcessedFlag replaced. */
    void restoreProcessedFlag();

    /** Loads this track's data back from track trackIndex of a group storage
        file: the samples of a plain track, or the six layers (slots 0 to 5) and
        the samples of a processed one, as that file's record says. Buffers too
        small for the track's length are allocated first (the layers only for a
        processed region). It reads in pieces, reporting the share read and
        looking at the stop after each.

        Returns completed; failed when the file cannot be opened, the index
        names no track, the stored region does not lie wholly inside the file
        or a read fails; cancelled when asked to stop. This is the one reading
        of a track's region: the analysis and the track-importing job use it. */
    JobOutcome readSourceSamples (int trackIndex, const juce::String& storagePath, const JobControl& control = {});

    //==============================================================================
    /** The values of the selected set. */
    KnobValues getKnobValues() const noexcept;

    /** Writes the selected set; a focus or fine of exactly KnobValues::unchanged
        keeps the stored value. Bypass is always written. */
    void setKnobValues (float focus, float fine, bool bypass) noexcept;

    /** Switches between sets A and B; returns true when set B is now selected. */
    bool toggleABSetup() noexcept;

    bool isSetBSelected() const noexcept;

    //==============================================================================
    const juce::String& getPath() const noexcept           { return path; }
    double getSampleRate() const noexcept                  { return record.sampleRate; }
    juce::int64 getLength() const noexcept                 { return record.length; }
    int getBitsPerSample() const noexcept                  { return (int) record.bitsPerSample; }
    int getNumSourceChannels() const noexcept              { return (int) record.numSourceChannels; }
    int getSourceChannel() const noexcept                  { return (int) record.sourceChannel; }

    DrumType getDrumType() const noexcept                  { return static_cast<DrumType> (record.drumType); }
    bool setDrumType (DrumType newType) noexcept;

    std::uint32_t getImportMarker() const noexcept         { return record.importMarker; }
    void setImportMarker (std::uint32_t marker) noexcept   { record.importMarker = marker; }

    bool isProcessed() const noexcept                      { return record.processed != 0; }
    bool isRemoved() const noexcept                        { return record.removed != 0; }
    void setRemoved (bool shouldBeRemoved) noexcept        { record.removed = shouldBeRemoved ? 1 : 0; }
    bool isImported() const noexcept                       { return imported; }
    void setImported (bool isNowImported) noexcept         { imported = isNowImported; }

    float getPeak() const noexcept                         { return record.peak; }
    float getProcessedPeak() const noexcept                { return record.processedPeak; }

    TrackRecord& getRecord() noexcept                      { return record; }
    const TrackRecord& getRecord() const noexcept          { return record; }
    juce::StringPairArray& getMetadata() noexcept          { return metadata; }
    const juce::StringPairArray& getMetadata() const noexcept { return metadata; }

    //==============================================================================
    /** The unprocessed samples (empty unless allocated by a job). */
    float* getSamples() noexcept                           { return samples.empty() ? nullptr : samples.data(); }
    juce::int64 getNumAllocatedSamples() const noexcept    { return (juce::int64) samples.size(); }

    /** Layer buffer slot 0..9 (empty unless allocated). */
    float* getLayer (int slot) noexcept;
    juce::int64 getNumAllocatedLayerSamples (int slot) const noexcept;

    /** The overviews, overviewSize floats each once allocated, else nullptr. */
    float* getOverview() noexcept                          { return overview.empty() ? nullptr : overview.data(); }
    float* getLayerOverview (int slot) noexcept;
    float* getProcessedOverview() noexcept                 { return processedOverview.empty() ? nullptr : processedOverview.data(); }
    float* getResidualOverview() noexcept                  { return residualOverview.empty() ? nullptr : residualOverview.data(); }

private:
    void makeWeakReferenceMaster();

    LargeVector<float> samples;
    std::array<LargeVector<float>, numLayerSlots> layers;
    std::vector<float> overview;
    std::array<std::vector<float>, numLayerSlots> layerOverviews;
    TrackRecord record;
    juce::StringPairArray metadata { true };
    bool savedProcessed = false;
    std::vector<float> processedOverview, residualOverview;
    juce::SpinLock knobLock;
    bool imported = false;
    juce::String path;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Track)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Track)
};
