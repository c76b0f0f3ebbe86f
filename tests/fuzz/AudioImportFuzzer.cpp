// Opening an audio file for import, as a track made from a file and the
// track-writing job do it: every basic format, chosen by content, its length
// measured before anything is allocated by it, and each channel read whole.

#include "FuzzScratchFile.h"
#include "engine/files/TarvolinProblemReport.h"
#include "engine/model/SourceFiles.h"
#include "engine/model/Track.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    TarvolinProblemReport::clear();
    const auto path = FuzzScratchFile::write ("source", data, size).getFullPathName();

    // The track made from the file reads its format facts.
    Track track (path, 1);

    if (track.getNumSourceChannels() == 0)
        return 0;

    // The job's first pass, for each channel the import takes.
    for (int channel : { 1, 2 })
    {
        const auto reader = createSourceReader (path);

        if (reader == nullptr)
            return 0;

        const auto measured = measureSourceLength (*reader, path);

        if (measured.ending != SourceLength::Ending::measured)
            return 0;

        const auto length = measured.samples;
        std::vector<float> samples ((size_t) length);
        constexpr int blockSize = 16384;

        for (juce::int64 start = 0; start < length; start += blockSize)
        {
            const auto n = (int) juce::jmin<juce::int64> (blockSize, length - start);
            float* destination = samples.data() + start;
            juce::AudioBuffer<float> block (&destination, 1, n);

            if (! reader->read (&block, 0, n, start, channel == 1, channel == 2))
                break;
        }
    }

    return 0;
}
