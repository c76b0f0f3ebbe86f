/*
 * Renders one group's playback track into the audio callback and keeps the play position, loop
 * range, fades, meter and master gain around it. A time-slice thread fills the read-ahead ring
 * from the playback reader. openReader and releaseResources swap that reader under the reader lock
 * and then the audio lock, while getNextAudioBlock, the position and loop setters and the meter
 * clearing all serialise on the audio lock. Each block is split into pieces bounded by the loop
 * end, the work buffers and pending changes, and jumps and track changes take effect between
 * pieces behind a short fade-out and fade-in. prepareToPlay must run before the callback renders
 * anything.
 */
#include "engine/playback/GroupPlayback.h"
#include "engine/model/Group.h"
#include "engine/playback/RenderLaw.h"

#include <cmath>

namespace
{
    // One level input shared by every GroupPlayback; each callback turns it into a gain through
    // getMasterGain.
    std::atomic<float> masterGainInput { 1.0f };
}

GroupPlayback::GroupPlayback (Group& groupToPlay, juce::CriticalSection& lock, juce::TimeSliceThread& thread,
                              juce::AudioTransportSource* transportToUse)
    : group (groupToPlay),
      audioLock (lock),
      readAheadThread (thread),
      transport (transportToUse),
      readAhead (thread)
{
}

GroupPlayback::~GroupPlayback()
{
    // Drops a queued transport stop so handleAsyncUpdate cannot run after destruction; the ring is
    // detached from its thread before its reader is cleared.
    cancelPendingUpdate();
    readAheadThread.removeTimeSliceClient (&readAhead);
    readAhead.setReader (nullptr);
    playbackReader.reset();
}

bool GroupPlayback::isTransportPlaying() const
{
    // Changes wait for the callback only while it runs for this group.
    return transport != nullptr && prepared && transport->isPlaying();
}

void GroupPlayback::handleAsyncUpdate()
{
    if (transport != nullptr)
        transport->stop();
}

//==============================================================================
void GroupPlayback::openReader (const juce::File& file, bool force, int numTracks)
{
    // Serialises reader replacement with releaseResources; the audio lock is taken only for the
    // pointer swap below.
    const juce::ScopedLock replacing (readerLock);

    if (! force && playbackReader != nullptr && playbackReader->getNumRecords() == numTracks)
        return;

    if (! file.existsAsFile())
        return;

    auto newReader = std::make_unique<TarvolinFormatReader> (file.createInputStream().release());

    // A file that cannot be read keeps the reader that could.
    if (! newReader->isValid())
        return;

    // Waits for a fill that is reading through the old reader; from here on
    // the ring is empty, so playback is silent until the new reader has filled it.
    readAhead.setReader (newReader.get());

    // Declared outside the locked scope, so the old reader is destroyed after the audio lock is
    // released.
    std::unique_ptr<TarvolinFormatReader> oldReader;

    {
        const juce::ScopedLock scope (audioLock);
        oldReader = std::move (playbackReader);
        playbackReader = std::move (newReader);
        // The ring's answer decides whether renderPiece plays anything: false leaves every piece
        // silent.
        bufferOnPlaybackTrack = readAhead.setTrack (group.getPlaybackTrackIndex());
        readAhead.setLoopRange (loopStart, loopEnd);
    }
}

void GroupPlayback::followTrack (int trackIndex)
{
    bufferOnPlaybackTrack = readAhead.setTrack (trackIndex);
}

//==============================================================================
void GroupPlayback::prepareToPlay (int samplesPerBlockExpected)
{
    {
        const juce::ScopedLock scope (audioLock);

        // An empty range, as before the first prepare, becomes the whole group.
        if (loopEnd - loopStart < 1)
            setWholeLoopRange (group.getTotalLength());

        // The work buffers hold ten expected blocks and at least one sample; for example, 512
        // gives 5120, and no piece is longer than this.
        workCapacity = juce::jmax (1, 10 * samplesPerBlockExpected);
        scratch.setSize (1, workCapacity);

        for (auto& channel : channels)
            channel.setSize (1, workCapacity);

        meterUnprocessed.clear();
        meterRendered.clear();
        prepared = true;
    }

    group.openStorageReader (false);

    readAheadThread.addTimeSliceClient (&readAhead);

    if (! readAheadThread.isThreadRunning())
        readAheadThread.startThread();
}

void GroupPlayback::releaseResources()
{
    readAheadThread.removeTimeSliceClient (&readAhead);

    const juce::ScopedLock replacing (readerLock);
    readAhead.setReader (nullptr);
    std::unique_ptr<TarvolinFormatReader> oldReader;

    // The old reader is declared before this guard, so it is destroyed only after the audio lock
    // is released.
    const juce::ScopedLock scope (audioLock);
    oldReader = std::move (playbackReader);
    bufferOnPlaybackTrack = false;
    prepared = false;
    workCapacity = 0;
    scratch.setSize (0, 0);

    for (auto& channel : channels)
        channel.setSize (0, 0);
}

void GroupPlayback::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    const juce::ScopedLock scope (audioLock);
    info.clearActiveBufferRegion();

    // Not prepared, no tracks or nothing to loop over: silence, and no spinning.
    if (group.getNumTracks() == 0 || info.numSamples <= 0 || workCapacity <= 0 || loopEnd <= loopStart)
        return;

    auto& output = *info.buffer;
    const auto gain = getMasterGain (masterGainInput.load());
    // A piece is capped both by the work buffers and by half the ring's capacity.
    const auto pieceLimit = juce::jmin (workCapacity, TarvolinBuffer::capacity / 2);

    int done = 0;
    int remaining = info.numSamples;

    while (remaining > 0)
    {
        // Also after a jump applied inside this block: a target outside the
        // loop would leave no room to the loop end.
        if (position >= loopEnd || position < loopStart)
            position = loopStart;

        // Example with a loop of 0..1000, position 990 and a 512-sample block: available is 10, so
        // n is 10 and the piece fades out. Position then wraps to 0, and the next piece of 502
        // samples fades in over its first 20.
        const auto available = loopEnd - position;
        auto n = (int) juce::jmin<juce::int64> (available, remaining, pieceLimit);

        // The loop end falls inside this block.
        bool fadeOutPiece = n == available && available < remaining;

        if (group.hasPendingTrackChange() || positionJumpPending)
        {
            fadeOutPiece = true;
            // A pending change shortens the piece to one fade, so the change takes effect at most
            // 20 samples later, behind a fade-out.
            n = juce::jmin (n, fadeLength);
        }

        // Counted before rendering; after an underrun the loop ends, so the rest of the block
        // keeps its cleared samples.
        remaining -= n;
        const auto pieceStart = info.startSample + done;

        if (! renderPiece (output, pieceStart, n))
            break;   // underrun: the rest of the block stays silent

        if (fadeInNext)
        {
            output.applyGainRamp (0, pieceStart, juce::jmin (n, fadeLength), 0.0f, 1.0f);
            fadeInNext = false;
        }

        position += n;
        done += n;

        if (position >= loopEnd)
            position = loopStart;

        if (fadeOutPiece)
        {
            const auto fade = juce::jmin (n, fadeLength);
            output.applyGainRamp (0, pieceStart + n - fade, fade, 1.0f, 0.0f);
            fadeInNext = true;
        }

        // Changes land here, between pieces and after the fade-out that preceded them; the next
        // piece fades in.
        group.applyPendingTrackChanges();

        if (positionJumpPending)
        {
            positionJumpPending = false;
            position = pendingPosition;
        }
    }

    // An untouched cleared buffer needs no gain, and a gain of 0 clears the samples instead of
    // multiplying them.
    if (gain != 1.0f && ! output.hasBeenCleared())
    {
        if (gain == 0.0f)
            output.clear (0, info.startSample, info.numSamples);
        else
            output.applyGain (0, info.startSample, info.numSamples, gain);
    }

    // Any sample above 1.05 in magnitude sets the flag, which stays set until resetClipFlag.
    if (output.getMagnitude (0, info.startSample, info.numSamples) > 1.05f)
        clip = true;

    // Only channel 0 is rendered; a second channel gets a copy of it, and any further channels
    // stay cleared.
    if (output.getNumChannels() > 1)
        output.copyFrom (1, info.startSample, output, 0, info.startSample, info.numSamples);
}

bool GroupPlayback::renderPiece (juce::AudioBuffer<float>& output, int destStart, int numSamples)
{
    const auto* track = group.getTrackToRender();

    // These cases leave the piece silent but return true, so the block goes on; only a short ring
    // read counts as an underrun.
    if (playbackReader == nullptr || ! bufferOnPlaybackTrack || track == nullptr)
    {
        meterValue = 0.0f;
        return true;
    }

    std::array<float*, TarvolinBuffer::numChannels> destinations;
    std::array<const juce::AudioBuffer<float>*, TarvolinBuffer::numChannels> sources;

    for (size_t c = 0; c < channels.size(); ++c)
    {
        destinations[c] = channels[c].getWritePointer (0);
        sources[c] = &channels[c];
    }

    // Fewer samples than requested means the ring has not yet filled this range.
    if (readAhead.read (destinations.data(), position, numSamples) < numSamples)
        return false;

    // A track that is not processed renders with zero focus and fine and with bypass on, and it
    // shows no meter.
    if (! track->isProcessed())
    {
        renderTrackBlock (output, sources, scratch, destStart, numSamples, 0.0f, 0.0f, true);
        meterValue = 0.0f;
        return true;
    }

    const auto knobs = group.getCachedKnobs();
    renderTrackBlock (output, sources, scratch, destStart, numSamples, knobs.focus, knobs.fine, knobs.bypass);

    meterRendered.write (output.getReadPointer (0, destStart), numSamples);
    // The meter compares the same samples before and after rendering, over the last 3200 of each.
    meterUnprocessed.write (channels[GroupStorageLayout::unprocessedChannel].getReadPointer (0), numSamples);

    const auto unprocessedRms = meterUnprocessed.getRms();
    const auto renderedRms = meterRendered.getRms();

    // Both windows silent: nothing is removed.
    if (unprocessedRms == 0.0f && renderedRms == 0.0f)
    {
        meterValue = 0.0f;
        return true;
    }

    // Example: an unprocessed RMS of 0.5 and a rendered RMS of 0.05 give 20 dB, a meter value of
    // 1/3. If only the rendered side is silent, the infinite difference clamps to 60 dB, a meter
    // value of 1.
    const auto decibels = 20.0f * std::log10 (unprocessedRms) - 20.0f * std::log10 (renderedRms);
    meterValue = juce::jlimit (0.0f, 60.0f, decibels) / 60.0f;
    return true;
}

//==============================================================================
void GroupPlayback::setNextReadPosition (juce::int64 newPosition)
{
    const juce::ScopedLock scope (audioLock);
    const bool playing = isTransportPlaying();

    // An in-range target while playing is stored as a jump for the callback to apply between
    // pieces; when stopped, it is applied at once.
    if (newPosition >= 0 && newPosition < group.getTotalLength())
    {
        pendingPosition = newPosition;

        if (playing)
            positionJumpPending = true;
        else
            position = newPosition;
    }
    else
    {
        // An out-of-range target resets to the start, and while playing it also queues a jump to
        // 0.
        pendingPosition = 0;
        position = 0;
        positionJumpPending = playing;
    }

    meterUnprocessed.clear();
    meterRendered.clear();
}

juce::int64 GroupPlayback::getNextReadPosition() const
{
    const juce::ScopedLock scope (audioLock);
    return position;
}

void GroupPlayback::setLoopStart (juce::int64 value)
{
    const juce::ScopedLock scope (audioLock);

    // A value outside 0 to the total length is ignored, but the range is still normalised and
    // passed to the ring.
    if (value >= 0 && value <= group.getTotalLength())
        loopStart = value;

    setLoopRangeLocked();
}

void GroupPlayback::setLoopEnd (juce::int64 value)
{
    const juce::ScopedLock scope (audioLock);

    if (value >= 0 && value <= group.getTotalLength())
        loopEnd = value;

    setLoopRangeLocked();
}

void GroupPlayback::setWholeLoopRange (juce::int64 totalLength)
{
    // Leaves locking to the caller; prepareToPlay calls it under the audio lock.
    loopStart = 0;
    loopEnd = totalLength;
    readAhead.setLoopRange (loopStart, loopEnd);
}

void GroupPlayback::setLoopRangeLocked()
{
    // Example: a start of 500 with the end set to 200 becomes 200..500; equal start and end become
    // 0 to the total length.
    if (loopStart > loopEnd)
        std::swap (loopStart, loopEnd);

    if (loopEnd - loopStart < 1)
    {
        loopStart = 0;
        loopEnd = group.getTotalLength();
    }

    readAhead.setLoopRange (loopStart, loopEnd);
}

juce::int64 GroupPlayback::getLoopStart() const
{
    const juce::ScopedLock scope (audioLock);
    return loopStart;
}

juce::int64 GroupPlayback::getLoopEnd() const
{
    const juce::ScopedLock scope (audioLock);
    return loopEnd;
}

//==============================================================================
void GroupPlayback::clearMeterWindows()
{
    const juce::ScopedLock scope (audioLock);
    meterUnprocessed.clear();
    meterRendered.clear();
}

void GroupPlayback::setMasterGainInput (float value) noexcept
{
    masterGainInput = value;
}

float GroupPlayback::getMasterGainInput() noexcept
{
    return masterGainInput.load();
}

float GroupPlayback::getMasterGain (float input) noexcept
{
    // Worked example: an input of 1.0 gives about 0.1756 x 6.284 - 0.1037, which is close to 1.0.
    // At 0.08 the curve gives about 0.0997 and the line gives 0.1, so the two pieces meet there.
    if (input > 0.08f)
        return (float) (0.1756 * std::pow (10.0, 0.7983 * (double) input) - 0.1037);

    return 1.25f * input;
}

//==============================================================================
void GroupPlayback::MeterWindow::write (const float* samples, int numSamples) noexcept
{
    // A write longer than the window keeps only its last 3200 samples, in order, and restarts the
    // ring at 0.
    if (numSamples >= size)
    {
        std::copy (samples + numSamples - size, samples + numSamples, values.begin());
        writePosition = 0;
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        values[(size_t) writePosition] = samples[i];
        writePosition = (writePosition + 1) % size;
    }
}

void GroupPlayback::MeterWindow::clear() noexcept
{
    values.fill (0.0f);
    writePosition = 0;
}

float GroupPlayback::MeterWindow::getRms() const noexcept
{
    double sum = 0.0;

    for (auto value : values)
        sum += (double) value * (double) value;

    // Always averages over all 3200 values, including zeros left by clear; for example, 1600
    // samples of 1.0 after a clear give about 0.707.
    return (float) std::sqrt (sum / size);
}
