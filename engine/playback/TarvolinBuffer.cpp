/*
 * The read-ahead thread fills the ring in useTimeSlice and the audio thread drains it in read.
 * Each fill first copies the read index, fill and stream position under the lock, then reads from
 * storage without it. Every reset bumps a generation counter, and a fill stops without committing
 * once that counter has moved. The ring is laid out so that readPosition plus fill, wrapped into
 * the loop, is always the next track position to read.
 */
#include "engine/playback/TarvolinBuffer.h"

TarvolinBuffer::TarvolinBuffer (juce::TimeSliceThread& readAheadThread)
    : thread (readAheadThread)
{
    // The whole ring is allocated here, so neither read nor useTimeSlice ever allocates.
    for (auto& channel : ring)
        channel.assign ((size_t) capacity, 0.0f);
}

TarvolinBuffer::~TarvolinBuffer() = default;

void TarvolinBuffer::resetLocked() noexcept
{
    fill = 0;
    readIndex = 0;
    // The caller holds lock. Discarding the count alone is enough, because the stale samples are
    // simply overwritten later.
    ++generation;
}

juce::int64 TarvolinBuffer::wrapIntoLoop (juce::int64 offsetFromLoopStart) const noexcept
{
    const auto span = loopEnd - loopStart;
    // Needs loopEnd > loopStart, which every caller checks first. For a loop of 100..200, an
    // offset of 250 maps to 150 and an offset of -10 maps to 190.
    auto offset = offsetFromLoopStart % span;

    if (offset < 0)
        offset += span;

    return loopStart + offset;
}

//==============================================================================
bool TarvolinBuffer::setReader (TarvolinFormatReader* newReader)
{
    // This takes fillLock before lock, in the same order as useTimeSlice, so the two cannot
    // deadlock. It blocks until any running fill has finished.
    const juce::ScopedLock fillScope (fillLock);
    const juce::ScopedLock scope (lock);
    reader = newReader;
    resetLocked();
    return newReader != nullptr;
}

bool TarvolinBuffer::setTrack (int index)
{
    const juce::ScopedLock scope (lock);
    auto* current = reader.get();

    if (current == nullptr || ! juce::isPositiveAndBelow (index, current->getNumRecords()))
        return false;

    track = index;
    resetLocked();
    return true;
}

bool TarvolinBuffer::setLoopRange (juce::int64 start, juce::int64 end)
{
    const juce::ScopedLock scope (lock);

    // Returning early keeps buffered samples when the same range is set again.
    if (start == loopStart && end == loopEnd)
        return false;

    loopStart = start;
    loopEnd = end;
    resetLocked();
    return true;
}

//==============================================================================
int TarvolinBuffer::useTimeSlice()
{
    const juce::ScopedLock fillScope (fillLock);

    TarvolinFormatReader* source = nullptr;
    juce::uint64 fillGeneration = 0;
    juce::int64 next = 0, writeIndex = 0, todo = 0, start = 0, end = 0;

    {
        const juce::ScopedLock scope (lock);

        // 100 asks to be called again in 100 ms, and 1 asks to be called again soon.
        if (fill >= capacity)
            return 100;

        source = reader.get();

        if (source == nullptr)
            return 1;

        if (loopEnd <= loopStart)
            return 100;   // nothing to play, nothing to read

        start = loopStart;
        end = loopEnd;
        fillGeneration = generation;
        // This is the track position just after the last buffered sample, and writeIndex is the
        // ring slot it goes into.
        next = wrapIntoLoop (readPosition - loopStart + fill);
        writeIndex = (readIndex + fill) % capacity;
        todo = juce::jmin<juce::int64> (capacity - fill, maxSamplesPerSlice);
        // The track is set under the lock so that it matches the snapshot.
        source->setCurrentTrack (track);
    }

    // Reads stretch by stretch, wrapping at the loop end, so a short loop
    // still fills as fast as a long one. Only this thread touches the reader.
    while (todo > 0)
    {
        const auto chunk = (int) juce::jmin (todo, end - next, capacity - writeIndex);
        std::array<float*, numChannels> destinations;

        for (size_t c = 0; c < (size_t) numChannels; ++c)
            destinations[c] = ring[c].data() + writeIndex;

        if (! source->readFloatSamples (destinations.data(), numChannels, 0, next, chunk))
            break;

        {
            const juce::ScopedLock scope (lock);

            if (generation != fillGeneration)
                return 1;   // reset meanwhile: these samples belong to the old state

            fill += chunk;
        }

        todo -= chunk;
        writeIndex = (writeIndex + chunk) % capacity;
        next += chunk;

        if (next >= end)
            next = start;
    }

    const juce::ScopedLock scope (lock);
    // A failed read also lands here, and when the ring is not full it asks to be retried in 1 ms.
    return fill < capacity ? 1 : 100;
}

int TarvolinBuffer::read (float* const* destinations, juce::int64 position, int numSamples)
{
    auto silence = [&]
    {
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::clear (destinations[c], numSamples);

        return 0;
    };

    if (numSamples <= 0)
        return 0;

    const juce::ScopedLock scope (lock);

    if (reader.get() == nullptr || loopEnd <= loopStart)
        return silence();

    // The ring only holds samples that follow readPosition, so a jump empties it, and that block
    // then always comes back as silence.
    if (position != readPosition)
    {
        resetLocked();
        readPosition = position;
    }

    if (fill < numSamples)
    {
        // A miss wakes the filler and outputs silence instead of waiting for it.
        ++misses;
        thread.notify();
        return silence();
    }

    // The copy runs under the lock: a reset from another thread must not let a
    // fill overwrite what is being copied. It is short and allocates nothing.
    for (int done = 0; done < numSamples;)
    {
        // Splits the copy where the ring wraps around.
        const auto piece = (int) juce::jmin<juce::int64> (numSamples - done, capacity - readIndex);

        for (size_t c = 0; c < (size_t) numChannels; ++c)
            juce::FloatVectorOperations::copy (destinations[c] + done, ring[c].data() + readIndex, piece);

        fill -= piece;
        readIndex = (readIndex + piece) % capacity;
        // readPosition wraps the same way, so the next call must pass the wrapped position or the
        // ring is reset.
        readPosition = wrapIntoLoop (readPosition - loopStart + piece);
        done += piece;
    }

    // Wakes the filler once fewer than 24000 samples remain.
    if (fill < capacity / 4)
        thread.notify();

    return numSamples;
}

//==============================================================================
juce::int64 TarvolinBuffer::getNumBufferedSamples() const
{
    const juce::ScopedLock scope (lock);
    return fill;
}

juce::int64 TarvolinBuffer::getReadPosition() const
{
    const juce::ScopedLock scope (lock);
    return readPosition;
}

int TarvolinBuffer::getTrack() const
{
    const juce::ScopedLock scope (lock);
    return track;
}

juce::uint64 TarvolinBuffer::getNumMisses() const
{
    const juce::ScopedLock scope (lock);
    return misses;
}
