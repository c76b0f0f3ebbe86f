/*
 * Serves the samples and overviews of one selected track of a group storage file, using a trailer
 * parsed once in the constructor. Every read first resolves the current record through
 * getCurrentRecord, so setCurrentTrack must come before the reads it is meant to steer.
 * readFloatSamples turns a requested range into zero padding plus interleaved frames read at the
 * record's sampleOffset, one fixed-size buffer pass at a time, and scatters each frame's floats to
 * the destination channels. readTrackOverviews copies whole overview blocks straight from the
 * record's overviewOffset. The base reader's rate, channel count and length are left at 0.
 */
#include "engine/storage/TarvolinFormatReader.h"

#include <cstring>

// Sized for framesPerPass frames at the widest stride, numProcessedChannels floats per frame, so
// no pass can overrun it and reads need no allocation.
TarvolinFormatReader::TarvolinFormatReader (juce::InputStream* stream, const juce::String& format)
    : juce::AudioFormatReader (stream, format),
      readBuffer ((size_t) framesPerPass * GroupStorageLayout::numProcessedChannels)
{
    usesFloatingPointData = true;
    sampleRate = 0.0;
    numChannels = 0;
    lengthInSamples = 0;

    // With a null stream the trailer is never read and stored keeps its default state.
    if (input != nullptr)
        stored = GroupStorageLayout::readStorageTrailer (*input);
}

TarvolinFormatReader::~TarvolinFormatReader()
{
    // Clears the weak-reference master so any weak reference to this reader reads null from here
    // on.
    masterReference.clear();
}

juce::StringPairArray TarvolinFormatReader::getMetadata (int index) const
{
    // An out-of-range index gets the same empty table, with keys ignoring case, as a file without
    // metadata.
    if (stored.hasMetadata && juce::isPositiveAndBelow (index, (int) stored.metadataTables.size()))
        return stored.metadataTables[(size_t) index];

    return juce::StringPairArray (true);
}

const TrackRecord* TarvolinFormatReader::getCurrentRecord() const noexcept
{
    // Null when there is no stream or currentTrack has no record; every read is refused through
    // this.
    if (input == nullptr || ! juce::isPositiveAndBelow (currentTrack, getNumRecords()))
        return nullptr;

    return &stored.records[(size_t) currentTrack];
}

//==============================================================================
bool TarvolinFormatReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                        juce::int64 startSampleInFile, int numSamples)
{
    // usesFloatingPointData is set, so the int destinations are treated as float buffers.
    return readFloatSamples (reinterpret_cast<float* const*> (destChannels), numDestChannels,
                             startOffsetInDestBuffer, startSampleInFile, numSamples);
}

bool TarvolinFormatReader::readFloatSamples (float* const* dest, int numDest, int destStart,
                                             juce::int64 startSample, int numSamples)
{
    // An empty request writes nothing and succeeds only when a record is selected.
    if (numSamples <= 0 || numDest <= 0)
        return getCurrentRecord() != nullptr;

    // Offsets are relative to destStart; null destination channels are skipped.
    auto clear = [&] (int channel, int from, int count)
    {
        if (dest[channel] != nullptr && count > 0)
            juce::FloatVectorOperations::clear (dest[channel] + destStart + from, count);
    };

    const auto* record = getCurrentRecord();

    if (record == nullptr)
    {
        for (int c = 0; c < numDest; ++c)
            clear (c, 0, numSamples);

        return false;
    }

    const bool processed = record->processed != 0;
    // Floats per stored frame: processed frames interleave every channel, plain frames hold one.
    const int stride = processed ? GroupStorageLayout::numProcessedChannels : 1;

    // The float of each frame that a destination channel takes, or -1 for silence:
    // a plain track is channel 0 when read alone and channel 6 beside six silent
    // layers; destinations beyond the frame are silent too.
    auto sourceOf = [&] (int channel)
    {
        if (processed)
            return channel < stride ? channel : -1;

        if (numDest == 1)
            return 0;

        return channel == GroupStorageLayout::unprocessedChannel ? 0 : -1;
    };

    // Samples before the file's start and from the track's end on are zeros.
    const auto leading = (int) juce::jlimit<juce::int64> (0, numSamples, -startSample);
    const auto first = startSample + leading;
    // Example: startSample -100, numSamples 512 and a 300-sample track give leading 100, first 0
    // and wanted 300; the last 112 samples are cleared below. A start at or past the end gives
    // wanted 0 and only zeros.
    const auto wanted = first >= record->length ? 0
                                                : (int) juce::jmin<juce::int64> (numSamples - leading, record->length - first);
    int done = 0;

    while (done < wanted)
    {
        const auto framesToRead = juce::jmin (framesPerPass, wanted - done);
        // Frames are interleaved, so frame n sits at sampleOffset + n × stride × 4 bytes; for
        // stride 7, frame 10 is 280 bytes in.
        const auto position = (juce::int64) record->sampleOffset + (first + done) * stride * (juce::int64) sizeof (float);
        int frames = 0;

        // A failed seek or short read keeps only whole frames; zero frames stops the loop, and the
        // unread rest is cleared below.
        if (input->setPosition (position))
            frames = input->read (readBuffer.data(), framesToRead * stride * (int) sizeof (float))
                       / (stride * (int) sizeof (float));

        if (frames <= 0)
            break;

        for (int c = 0; c < numDest; ++c)
        {
            if (dest[c] == nullptr)
                continue;

            auto* out = dest[c] + destStart + leading + done;

            if (const auto source = sourceOf (c); source < 0)
                juce::FloatVectorOperations::clear (out, frames);
            else if (stride == 1)
                std::memcpy (out, readBuffer.data(), (size_t) frames * sizeof (float));
            else
                for (int i = 0; i < frames; ++i)
                    out[i] = readBuffer[(size_t) (i * stride + source)];
        }

        done += frames;
    }

    // Zeros the part before the file's start and everything after the last frame read.
    for (int c = 0; c < numDest; ++c)
    {
        clear (c, 0, leading);
        clear (c, leading + done, numSamples - leading - done);
    }

    // True even when the stream ended early: the missing samples are already zero.
    return true;
}

bool TarvolinFormatReader::readTrackOverviews (float* const* destinations)
{
    constexpr int numDestinations = GroupStorageLayout::numProcessedChannels;
    constexpr auto blockBytes = (int) GroupStorageLayout::overviewBlockBytes;

    // Cleared first so that skipped destinations and short reads leave zeros.
    for (int k = 0; k < numDestinations; ++k)
        juce::FloatVectorOperations::clear (destinations[k], GroupStorageLayout::overviewSize);

    const auto* record = getCurrentRecord();

    if (record == nullptr)
        return false;

    const bool processed = record->processed != 0;

    // A plain track runs only for the last destination, filling it from block 0; a processed track
    // reads block k into destination k.
    for (int k = processed ? 0 : numDestinations - 1; k < numDestinations; ++k)
    {
        const auto block = processed ? k : 0;

        // A short read leaves the rest of the block zero.
        if (input->setPosition ((juce::int64) record->overviewOffset + block * (juce::int64) blockBytes))
            input->read (destinations[k], blockBytes);
    }

    return true;
}
