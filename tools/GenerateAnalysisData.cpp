// Writes the analysis data files below a folder, as the program names them
// ("./Resources/resources01/Htom_44100.dat" and so on):
//
//     tarvolin_generate_analysis_data [--encipher] <folder>
//
// Plain little-endian floats by default; --encipher writes the enciphered
// containers instead, with the program's own key table.
#include "engine/analysis/AnalysisDataFiles.h"
#include "engine/analysis/TarvolinDataFileStore.h"
#include "tools/AnalysisDataContents.h"

#include <bit>
#include <iostream>

// The floats are written as their in-memory bytes, so only a little-endian host gives the file
// layout.
static_assert (std::endian::native == std::endian::little, "the data files hold little-endian floats, written as they are");
// The bank's layout of bin * 80 + band holds only if both sides count the same bands.
static_assert (AnalysisDataMaths::numMelBands == analysisDataMelBands);

namespace
{
    // Returns false if either step fails: for plain files, creating the parent folder is tried
    // first and the data is written only if that succeeds.
    bool writeFile (const juce::File& target, const std::vector<float>& data, bool encipher)
    {
        const auto numBytes = data.size() * sizeof (float);

        if (encipher)
        {
            const TarvolinDataFileStore store (getAllAnalysisDataFilePaths());
            return store.writeEncipheredFile (target, data.data(), numBytes, store.getNameValue (target));
        }

        return target.getParentDirectory().createDirectory() && target.replaceWithData (data.data(), numBytes);
    }
}

int main (int argc, char** argv)
{
    const juce::StringArray arguments (argv + 1, argc - 1);
    const auto encipher = arguments.contains ("--encipher");
    // The folder must be the last argument, and --encipher is the only other one allowed:
    // "--encipher out" gives "out", while "out extra" or a lone "--encipher" gives an empty
    // string.
    const auto folderArgument = arguments.size() == (encipher ? 2 : 1) ? arguments[arguments.size() - 1] : juce::String();

    // This also catches "out --encipher", whose last argument is the flag.
    if (folderArgument.isEmpty() || folderArgument.startsWith ("--"))
    {
        std::cerr << "usage: tarvolin_generate_analysis_data [--encipher] <folder>" << std::endl;
        // Exit code 2 means bad usage, and 1 means a failed write.
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (folderArgument);
    juce::StringArray written;

    for (const auto& rate : analysisDataRates)
    {
        for (auto kind : analysisDataKindsInLoadOrder)
        {
            const auto path = getAnalysisDataFilePath (rate, kind);

            // Rates of one transform size share the window.
            if (written.contains (path))
                continue;

            const auto data = makeAnalysisDataContents (rate, kind);
            // This check runs only where jassert is active; it confirms each file holds as many
            // floats as are expected for its rate and kind.
            jassert ((int) data.size() == getAnalysisDataFloatCount (rate, kind));

            // The first failure stops the run, and files written before it stay in place.
            if (! writeFile (folder.getChildFile (path), data, encipher))
            {
                std::cerr << "cannot write " << folder.getChildFile (path).getFullPathName() << std::endl;
                return 1;
            }

            written.add (path);
        }
    }

    return 0;
}
