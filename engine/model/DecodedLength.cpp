/*
 * Counts the samples per channel that a FLAC or Ogg Vorbis file really decodes to, by running the
 * format's own decoding library over the whole file and throwing the output away. countSamples
 * picks the counter from the reader's format name. Each counter opens its own decoder on the file
 * path and loops until it reaches the limit, the stream's end or a run of fruitless decodes. Every
 * 2^20 samples it reports progress to the JobControl and asks whether to stop. Results are clamped
 * to the limit, and formats that are not counted report the limit itself.
 */
#include "engine/model/DecodedLength.h"

#include <FLAC/stream_decoder.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace DecodedLength
{
namespace
{
    // Looked at the stop between so many decoded samples.
    constexpr juce::int64 samplesBetweenStopChecks = 1 << 20;

    // Client data for the FLAC callbacks: limit is the cap passed in, and samples is the running
    // sum of frame block sizes, that is, samples per channel.
    struct FlacCounter
    {
        juce::int64 limit;
        juce::int64 samples = 0;

        // The decoded sample arrays are ignored; only the frame's block size is added. Returning
        // abort once the sum reaches the limit stops the decoder, which the loop below sees as a
        // failed call or the aborted state.
        static FLAC__StreamDecoderWriteStatus write (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                     const FLAC__int32* const*, void* client)
        {
            auto& counter = *static_cast<FlacCounter*> (client);
            // A stereo frame of 4096 samples per channel adds 4096, whatever the channel count.
            counter.samples += (juce::int64) frame->header.blocksize;
            return counter.samples >= counter.limit ? FLAC__STREAM_DECODER_WRITE_STATUS_ABORT
                                                    : FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        }

        // Damaged frames are skipped by the decoder, as when the reader reads.
        static void error (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}
    };

    // Returns a zero count, not cancelled, when the decoder cannot be created or the file cannot
    // be opened as FLAC.
    Count countFlac (const juce::File& file, juce::int64 limit, const JobControl& control)
    {
        Count count;
        FlacCounter counter { limit };
        auto* decoder = FLAC__stream_decoder_new();

        if (decoder == nullptr)
            return count;

        if (FLAC__stream_decoder_init_file (decoder, file.getFullPathName().toRawUTF8(), FlacCounter::write,
                                            nullptr, FlacCounter::error, &counter) == FLAC__STREAM_DECODER_INIT_STATUS_OK)
        {
            // The first progress report and stop check come at 1,048,576 samples, then every
            // further 1,048,576.
            juce::int64 nextStopCheck = samplesBetweenStopChecks;
            FLAC__uint64 lastPosition = 0;
            int framesWithoutProgress = 0;

            // Each call decodes one frame or metadata block; counter.samples grows inside the
            // write callback.
            while (counter.samples < limit)
            {
                const auto before = counter.samples;

                if (! FLAC__stream_decoder_process_single (decoder))
                    break;

                const auto state = FLAC__stream_decoder_get_state (decoder);

                if (state == FLAC__STREAM_DECODER_END_OF_STREAM || state == FLAC__STREAM_DECODER_ABORTED)
                    break;

                // A decode that yields no samples and no progress through the
                // file ends the count (a few are normal: metadata, lost sync).
                FLAC__uint64 position = 0;
                // A position that cannot be read counts as no movement.
                const bool moved = FLAC__stream_decoder_get_decode_position (decoder, &position) && position != lastPosition;
                lastPosition = position;
                // The run of fruitless steps resets on any step that added samples or moved the
                // position; the seventeenth in a row ends the loop.
                framesWithoutProgress = (counter.samples == before && ! moved) ? framesWithoutProgress + 1 : 0;

                if (framesWithoutProgress > 16)
                    break;

                if (counter.samples >= nextStopCheck)
                {
                    nextStopCheck += samplesBetweenStopChecks;
                    // Progress is the fraction of the limit reached; countSamples has already made
                    // the limit positive.
                    control.setProgress ((double) counter.samples / (double) juce::jmax<juce::int64> (1, limit));

                    if (control.stopRequested())
                    {
                        count.cancelled = true;
                        break;
                    }
                }
            }

            // finish is only reached after a successful init; delete runs in every case once the
            // decoder exists.
            FLAC__stream_decoder_finish (decoder);
        }

        FLAC__stream_decoder_delete (decoder);
        // A whole frame can pass the limit (limit 1000 with 4096-sample frames sums to 4096), so
        // the result is clamped.
        count.samples = juce::jmin (counter.samples, limit);
        return count;
    }

    // Same loop as countFlac, using libvorbisfile: ov_read_float returns samples per channel
    // decoded into the library's own buffers.
    Count countOggVorbis (const juce::File& file, juce::int64 limit, const JobControl& control)
    {
        Count count;
        // Cleared with ov_clear only after ov_fopen succeeded; on failure the function returns
        // before using it.
        OggVorbis_File stream;

        if (ov_fopen (file.getFullPathName().toRawUTF8(), &stream) != 0)
            return count;

        juce::int64 nextStopCheck = samplesBetweenStopChecks;
        int errorsInARow = 0;

        while (count.samples < limit)
        {
            float** channels = nullptr;
            int section = 0;
            // Asks for at most 4096 samples and never more than remain to the limit; with 1000
            // left it asks for 1000.
            const auto wanted = (int) juce::jmin<juce::int64> (4096, limit - count.samples);
            const auto decoded = ov_read_float (&stream, &channels, wanted, &section);

            if (decoded == 0)
                break;   // the stream's end

            // A hole in the data is skipped, as the reader skips it; a stream
            // that yields nothing but errors has ended.
            if (decoded < 0)
            {
                // Only OV_HOLE is tolerated, and at most 16 in a row; any other negative return,
                // or a seventeenth hole, ends the count with what was summed so far.
                if (decoded != OV_HOLE || ++errorsInARow > 16)
                    break;

                continue;
            }

            errorsInARow = 0;
            count.samples += decoded;

            if (count.samples >= nextStopCheck)
            {
                nextStopCheck += samplesBetweenStopChecks;
                control.setProgress ((double) count.samples / (double) juce::jmax<juce::int64> (1, limit));

                if (control.stopRequested())
                {
                    count.cancelled = true;
                    break;
                }
            }
        }

        ov_clear (&stream);
        // The request size already keeps the sum within the limit; the clamp mirrors countFlac.
        count.samples = juce::jmin (count.samples, limit);
        return count;
    }
}

// Compares against the names of freshly made format objects, so it follows whatever names the
// framework gives these formats.
bool isCounted (const juce::AudioFormatReader& reader)
{
    const auto& format = reader.getFormatName();
    return format == juce::FlacAudioFormat().getFormatName() || format == juce::OggVorbisAudioFormat().getFormatName();
}

Count countSamples (const juce::File& file, const juce::AudioFormatReader& reader, juce::int64 limit,
                    const JobControl& control)
{
    // A limit of zero or less returns a zero count without opening the file.
    if (limit <= 0)
        return {};

    if (reader.getFormatName() == juce::FlacAudioFormat().getFormatName())
        return countFlac (file, limit, control);

    if (reader.getFormatName() == juce::OggVorbisAudioFormat().getFormatName())
        return countOggVorbis (file, limit, control);

    // Formats that are not counted report the limit as the sample count, not cancelled.
    return { limit };
}
}
