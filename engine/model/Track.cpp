/*
 * Holds one track's state and the ways it is filled: from a source file, from a stored record, or
 * from a group storage region read in pieces. Jobs size the sample and layer buffers and free them
 * afterwards, while overview buffers are allocated lazily and then kept. computeOverview reduces
 * the samples, and for a processed track the layers at the same indices, to overviewSize points.
 * The render law turns those points and the selected knob set into processed and residual
 * overviews, either in place or into caller buffers for the overview job. The knob sets live in
 * the record behind a spin lock.
 */
#include "engine/model/Track.h"
#include "engine/files/FilePaths.h"
#include "engine/files/TarvolinProblemReport.h"
#include "engine/model/SourceFiles.h"
#include "engine/playback/RenderLaw.h"
#include "engine/storage/TarvolinFormatReader.h"

#include <cmath>

Track::Track (const juce::String& sourcePath, int sourceChannel)
    : path (sourcePath)
{
    // A new track starts as drum type other, with the name length counted in UTF-8 bytes of the
    // path; the channel count is 0 when no reader could be made.
    record.drumType = static_cast<std::uint32_t> (DrumType::other);
    record.recordVersion = TrackRecord::currentVersion;
    record.nameLength = (std::uint64_t) path.getNumBytesAsUTF8();
    record.sourceChannel = (std::uint32_t) sourceChannel;
    record.numSourceChannels = (std::uint32_t) openSourceFile();
    makeWeakReferenceMaster();
}

Track::Track (const juce::String& storedPath, const TrackRecord& storedRecord, const juce::StringPairArray& storedMetadata)
    : record (storedRecord), path (storedPath)
{
    // A stored record of any version is relabelled current, and savedProcessed starts as the
    // stored flag, so a restoreProcessedFlag before any setProcessedFlag keeps it.
    record.recordVersion = TrackRecord::currentVersion;
    savedProcessed = record.processed != 0;
    metadata = storedMetadata;
    metadata.setIgnoresCase (true);
    makeWeakReferenceMaster();
}

void Track::makeWeakReferenceMaster()
{
    // The master is made lazily by the first weak reference, which is not
    // thread-safe; job threads take references too, so make it here.
    juce::WeakReference<Track> first (this);
}

Track::~Track()
{
    // Clearing the master makes every outstanding WeakReference read as null from here on, before
    // the buffers go.
    masterReference.clear();
}

//==============================================================================
int Track::openSourceFile()
{
    const auto reader = createSourceReader (path);

    if (reader == nullptr)
        return 0;

    record.sampleRate = reader->sampleRate;
    record.bitsPerSample = (std::uint32_t) reader->bitsPerSample;
    record.length = reader->lengthInSamples;
    record.overviewStep = getOverviewStep (reader->lengthInSamples);

    // A source under 16384 samples keeps no format facts and no metadata, so its record shows a
    // zero length.
    if (record.overviewStep == 0)
    {
        TarvolinProblemReport::addProblem (path, TarvolinProblemReport::tooShortToAnalyse);
        record.sampleRate = 0.0;
        record.bitsPerSample = 0;
        record.length = 0;
    }
    else
    {
        metadata = reader->metadataValues;
        metadata.setIgnoresCase (true);
    }

    return (int) reader->numChannels;
}

void Track::allocateLayerBuffers (juce::int64 length)
{
    const auto size = (size_t) juce::jmax<juce::int64> (0, length);

    // The samples buffer is always reset, but a layer already holding exactly length floats keeps
    // its old contents and is not zeroed.
    samples.assign (size, 0.0f);

    // A slot of another length is replaced: keeping it would let a longer
    // track write past its end.
    for (auto& layer : layers)
        if (layer.size() != size)
            layer.assign (size, 0.0f);
}

void Track::allocateSampleBuffer (juce::int64 length)
{
    samples.assign ((size_t) juce::jmax<juce::int64> (0, length), 0.0f);
}

void Track::freeLayerBuffers()
{
    // Swapping with an empty temporary, rather than clearing, hands the storage to the temporary,
    // which is destroyed at the end of the statement.
    LargeVector<float>().swap (samples);

    for (auto& layer : layers)
        LargeVector<float>().swap (layer);
}

void Track::allocateOverviewBuffers()
{
    // Only empty buffers are allocated, so overviews already computed or copied survive a second
    // call.
    for (auto& layerOverview : layerOverviews)
        if (layerOverview.empty())
            layerOverview.assign ((size_t) overviewSize, 0.0f);

    for (auto* buffer : { &overview, &processedOverview, &residualOverview })
        if (buffer->empty())
            buffer->assign ((size_t) overviewSize, 0.0f);
}

float* Track::getLayer (int slot) noexcept
{
    jassert (juce::isPositiveAndBelow (slot, numLayerSlots));
    auto& layer = layers[(size_t) slot];
    return layer.empty() ? nullptr : layer.data();
}

juce::int64 Track::getNumAllocatedLayerSamples (int slot) const noexcept
{
    jassert (juce::isPositiveAndBelow (slot, numLayerSlots));
    return (juce::int64) layers[(size_t) slot].size();
}

float* Track::getLayerOverview (int slot) noexcept
{
    jassert (juce::isPositiveAndBelow (slot, numLayerSlots));
    auto& layerOverview = layerOverviews[(size_t) slot];
    return layerOverview.empty() ? nullptr : layerOverview.data();
}

//==============================================================================
void Track::computeOverview()
{
    allocateOverviewBuffers();

    // The record's length is clipped to the buffer, so a track with no samples allocated gets only
    // a zero peak and leaves the points untouched.
    const auto length = juce::jmin ((juce::int64) record.length, (juce::int64) samples.size());
    const auto step = (juce::int64) record.overviewStep;
    const bool withLayers = isProcessed();

    float peak = 0.0f;
    juce::int64 kept = -1;
    float keptMagnitude = 0.0f;
    int point = 0;

    for (juce::int64 i = 0; i < length; ++i)
    {
        const auto magnitude = std::abs (samples[(size_t) i]);
        peak = juce::jmax (peak, magnitude);

        // Past the last point, or with no step, the loop still runs so the peak covers every
        // sample.
        if (point >= overviewSize || step <= 0)
            continue;

        // On equal magnitudes the later sample wins.
        if (kept < 0 || magnitude >= keptMagnitude)
        {
            kept = i;
            keptMagnitude = magnitude;
        }

        // Point 0 is sample 0, and each later point is the signed value of the loudest sample
        // since the previous point. With step 3, point 1 comes from samples 1 to 3 and point 2
        // from samples 4 to 6.
        if (i % step == 0)
        {
            overview[(size_t) point] = samples[(size_t) kept];

            // Layer points take each layer's value at the index chosen from the samples, not the
            // layer's own loudest, and only from layers long enough to have that index.
            if (withLayers)
                for (int j = 0; j < numStoredLayers; ++j)
                    if (const auto& layer = layers[(size_t) j]; (juce::int64) layer.size() > kept)
                        layerOverviews[(size_t) j][(size_t) point] = layer[(size_t) kept];

            ++point;
            kept = -1;
        }
    }

    record.peak = peak;
}

void Track::updateProcessedOverview()
{
    allocateOverviewBuffers();
    record.processedPeak = renderProcessedOverview (getKnobValues(), processedOverview.data(), residualOverview.data());
}

float Track::renderProcessedOverview (KnobValues knobs, float* processed, float* residual) const
{
    // Both outputs are zeroed first, so a track with no overview hands back silence and a peak of
    // 0.
    std::fill (processed, processed + overviewSize, 0.0f);
    std::fill (residual, residual + overviewSize, 0.0f);

    if (overview.empty())
        return 0.0f;

    const RenderGains gains (knobs.focus, knobs.fine);

    for (int j = 0; j < numStoredLayers; ++j)
    {
        const auto weight = gains.getLayerWeight (j);
        const auto& layerOverview = layerOverviews[(size_t) j];

        // A weight of exactly 0, or a layer overview never allocated, adds nothing; a weight of
        // exactly 1 adds the point unscaled.
        if (weight == 0.0f || layerOverview.empty())
            continue;

        for (size_t k = 0; k < (size_t) overviewSize; ++k)
            processed[k] += weight == 1.0f ? layerOverview[k] : weight * layerOverview[k];
    }

    float processedPeak = 0.0f;

    for (size_t k = 0; k < (size_t) overviewSize; ++k)
    {
        // The residual is what the weighted layers leave of the overview, and the fine gain mixes
        // it back in. An overview point of 0.8 with layers summing to 0.5 and a fine gain of 0.4
        // gives a residual of 0.3 and a processed point of 0.62.
        residual[k] = overview[k] - processed[k];
        processed[k] += gains.getFineGain() * residual[k];
        processedPeak = juce::jmax (processedPeak, std::abs (processed[k]));
    }

    return processedPeak;
}

void Track::setProcessedOverview (const float* processed, const float* residual, float processedPeak)
{
    allocateOverviewBuffers();
    // Both sources must hold overviewSize floats; the destinations were allocated just above if
    // they were still empty.
    std::copy (processed, processed + overviewSize, processedOverview.begin());
    std::copy (residual, residual + overviewSize, residualOverview.begin());
    record.processedPeak = processedPeak;
}

std::unique_ptr<Track> Track::copyIntoNewTrack()
{
    auto copy = std::make_unique<Track> (path, record, metadata);

    // Samples and layers are moved, not copied, and clearing afterwards leaves this track's
    // buffers empty rather than in a moved-from state.
    copy->samples = std::move (samples);
    samples.clear();

    for (size_t i = 0; i < layers.size(); ++i)
    {
        copy->layers[i] = std::move (layers[i]);
        layers[i].clear();
    }

    // Overviews are copied, and the processed overview is then rendered anew from the copy's
    // selected knob set. The imported flag is not carried over and starts false.
    copy->allocateOverviewBuffers();

    if (! overview.empty())
        copy->overview = overview;

    for (size_t j = 0; j < (size_t) numStoredLayers; ++j)
        if (! layerOverviews[j].empty())
            copy->layerOverviews[j] = layerOverviews[j];

    copy->updateProcessedOverview();
    return copy;
}

bool Track::setProcessedFlag (bool shouldBeProcessed)
{
    // savedProcessed is overwritten on each call, so restoreProcessedFlag undoes only the latest
    // one.
    const bool wasProcessed = record.processed != 0;
    savedProcessed = wasProcessed;
    record.processed = shouldBeProcessed ? 1 : 0;
    return wasProcessed;
}

void Track::restoreProcessedFlag()
{
    record.processed = savedProcessed ? 1 : 0;
}

JobOutcome Track::readSourceSamples (int trackIndex, const juce::String& storagePath, const JobControl& control)
{
    const auto file = fileFromPath (storagePath);

    if (! file.existsAsFile())
        return JobOutcome::failed;

    TarvolinFormatReader reader (file.createInputStream().release());

    if (! reader.isValid() || ! juce::isPositiveAndBelow (trackIndex, reader.getNumRecords()))
        return JobOutcome::failed;

    // The stored record says what the region holds, whatever this track's flag
    // says now. The region must lie wholly inside the file: the reader would
    // give silence for what is missing.
    const auto& stored = reader.getRecords()[(size_t) trackIndex];
    const bool storedProcessed = stored.processed != 0;
    // The length read is this track's own record length, while the region's size in the file comes
    // from the stored record: 1000 stored frames of 8 bytes need 8000 bytes after sampleOffset.
    const auto length = juce::jmax<juce::int64> (0, record.length);
    const auto regionBytes = (juce::uint64) juce::jmax<juce::int64> (0, stored.length)
                             * (juce::uint64) GroupStorageLayout::getFrameBytes (stored);

    if (stored.sampleOffset + regionBytes > (juce::uint64) file.getSize())
        return JobOutcome::failed;

    constexpr int numChannels = GroupStorageLayout::numProcessedChannels;
    // Buffers already long enough are reused without zeroing. Layers are checked only for a
    // processed region, which fills slots 0 to numProcessedChannels - 1.
    bool buffersFit = getNumAllocatedSamples() >= length;

    for (int slot = 0; storedProcessed && slot < numChannels; ++slot)
        buffersFit = buffersFit && getNumAllocatedLayerSamples (slot) >= length;

    if (! buffersFit)
    {
        if (storedProcessed)
            allocateLayerBuffers (length);
        else
            allocateSampleBuffer (length);
    }

    reader.setCurrentTrack (trackIndex);

    // Every piece is samplesPerPiece long except the last: a length of 10 with pieces of 4 reads
    // 4, 4 and 2. A zero length reads nothing and completes.
    for (juce::int64 start = 0; start < length; start += GroupStorageLayout::samplesPerPiece)
    {
        const auto n = (int) juce::jmin<juce::int64> (GroupStorageLayout::samplesPerPiece, length - start);
        bool ok = false;

        if (storedProcessed)
        {
            float* destinations[numChannels];

            for (int slot = 0; slot < numChannels; ++slot)
                destinations[slot] = getLayer (slot) + start;

            ok = reader.readFloatSamples (destinations, numChannels, 0, start, n);
        }
        else
        {
            float* destination = getSamples() + start;
            ok = reader.readFloatSamples (&destination, 1, 0, start, n);
        }

        if (! ok)
            return JobOutcome::failed;

        control.setProgress ((double) (start + n) / (double) length);

        // The stop is looked at only after a piece is read and its progress reported, so a cancel
        // leaves the buffers partly filled.
        if (control.stopRequested())
            return JobOutcome::cancelled;
    }

    // A processed region also fills the samples buffer from the unprocessed channel, so either
    // kind of region leaves getSamples holding the track.
    if (storedProcessed && length > 0)
    {
        const auto* unprocessed = getLayer (GroupStorageLayout::unprocessedChannel);
        std::copy (unprocessed, unprocessed + length, getSamples());
    }

    return JobOutcome::completed;
}

//==============================================================================
KnobValues Track::getKnobValues() const noexcept
{
    const juce::SpinLock::ScopedLockType scope (knobLock);

    // Any non-zero selector means set B.
    if (record.abSelector != 0.0f)
        return { record.focusB, record.fineB, record.bypassB != 0.0f };

    return { record.focusA, record.fineA, record.bypassA != 0 };
}

void Track::setKnobValues (float focus, float fine, bool bypass) noexcept
{
    const juce::SpinLock::ScopedLockType scope (knobLock);
    const bool setB = record.abSelector != 0.0f;

    // Only exactly -1 keeps the stored value; any other value, even one outside the knob's range,
    // is stored as given.
    if (focus != KnobValues::unchanged)
        (setB ? record.focusB : record.focusA) = focus;

    if (fine != KnobValues::unchanged)
        (setB ? record.fineB : record.fineA) = fine;

    if (setB)
        record.bypassB = bypass ? 1.0f : 0.0f;
    else
        record.bypassA = bypass ? 1 : 0;
}

bool Track::toggleABSetup() noexcept
{
    const juce::SpinLock::ScopedLockType scope (knobLock);
    record.abSelector = record.abSelector == 0.0f ? 1.0f : 0.0f;
    return record.abSelector != 0.0f;
}

bool Track::isSetBSelected() const noexcept
{
    const juce::SpinLock::ScopedLockType scope (knobLock);
    return record.abSelector != 0.0f;
}

bool Track::setDrumType (DrumType newType) noexcept
{
    const auto value = static_cast<std::uint32_t> (newType);

    // Returns whether the type changed, writing nothing when it is already set.
    if (record.drumType == value)
        return false;

    record.drumType = value;
    return true;
}
