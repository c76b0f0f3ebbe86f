// The analysis data-file reader: a plain array of floats or an enciphered
// container, under a data file's own name and under the hexadecimal name of
// a tag, read for a few array sizes.

#include "FuzzScratchFile.h"
#include "engine/analysis/AnalysisDataFiles.h"
#include "engine/analysis/TarvolinDataFileStore.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    const juce::String names[] { "sinebell_1024_256.dat",
                                 juce::String::toHexString (TarvolinDataFileStore::spareTag) };

    for (const auto& name : names)
    {
        const auto path = FuzzScratchFile::write (name, data, size).getFullPathName();

        for (int count : { 0, 1, 1024, (int) (size / 4) + 3 })
        {
            std::vector<float> destination ((size_t) count + 1);
            readDataFile (path, destination.data(), count);
        }

        FuzzScratchFile::get (name).deleteFile();
    }

    return 0;
}
