// The group storage file's loader: the trailer, then every track it accepts
// read back through the format reader (overviews and samples, one channel
// and seven) and through a track's own reading of its region.

#include "FuzzScratchFile.h"
#include "engine/model/Track.h"
#include "engine/storage/GroupStorageLayout.h"
#include "engine/storage/TarvolinFormatReader.h"

#include <array>
#include <vector>

namespace
{
    // Samples per read: small pieces, so that every track is read whole and
    // piece boundaries are crossed.
    constexpr int piece = 4096;

    void readEveryTrack (TarvolinFormatReader& reader)
    {
        constexpr int numChannels = GroupStorageLayout::numProcessedChannels;
        std::vector<float> buffer ((size_t) (numChannels * piece));
        std::array<float*, numChannels> channels;

        for (int c = 0; c < numChannels; ++c)
            channels[(size_t) c] = buffer.data() + c * piece;

        std::vector<float> overviewBuffer ((size_t) (numChannels * GroupStorageLayout::overviewSize));
        std::array<float*, numChannels> overviews;

        for (int c = 0; c < numChannels; ++c)
            overviews[(size_t) c] = overviewBuffer.data() + c * GroupStorageLayout::overviewSize;

        for (int i = 0; i < reader.getNumRecords(); ++i)
        {
            reader.setCurrentTrack (i);
            reader.readTrackOverviews (overviews.data());

            const auto length = reader.getRecords()[(size_t) i].length;

            for (juce::int64 start = -1; start < length + 2; start += piece)
            {
                reader.readFloatSamples (channels.data(), numChannels, 0, start, piece);
                reader.readFloatSamples (channels.data(), 1, 0, start, piece);
            }
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    {
        juce::MemoryInputStream input (data, size, false);
        const auto stored = GroupStorageLayout::readStorageTrailer (input);

        if (! stored.isValid())
            return 0;
    }

    TarvolinFormatReader reader (new juce::MemoryInputStream (data, size, false));

    if (! reader.isValid())
        __builtin_trap();   // the same bytes were accepted a moment ago

    readEveryTrack (reader);

    // A track made from each record reads its region back as the analysis
    // and the track import do.
    const auto file = FuzzScratchFile::write ("group.vrk", data, size);

    for (int i = 0; i < reader.getNumRecords(); ++i)
    {
        Track track (reader.getTrackNames()[i], reader.getRecords()[(size_t) i], reader.getMetadata (i));
        track.readSourceSamples (i, file.getFullPathName());
    }

    return 0;
}
