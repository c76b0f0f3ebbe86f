/*
 * Maps each supported sample rate and data kind to a relative resource path and a float count, and
 * loads those files into caller buffers. readDataFile reads a file whole and passes it through a
 * TarvolinDataFileStore when the store recognises its header. It then copies at most the wanted
 * bytes and zero-fills the rest. resolveDataFilePath falls back to a sibling file named by the
 * store's name value. Both build a fresh store from the full path list on each call, so calls
 * share no state.
 */
#include "engine/analysis/AnalysisDataFiles.h"
#include "engine/analysis/TarvolinDataFileStore.h"
#include "engine/files/Diagnostics.h"
#include "engine/files/ResourceFiles.h"

#include <bit>
#include <cstring>

// Bytes are copied straight into float buffers, which is only correct when the host byte order
// matches the files' little-endian order, so other hosts fail to build.
static_assert (std::endian::native == std::endian::little, "the data files hold little-endian floats, copied as they are");

const AnalysisDataRate* findAnalysisDataRate (double sampleRate) noexcept
{
    for (const auto& rate : analysisDataRates)
        if ((double) rate.sampleRate == sampleRate)
            return &rate;

    return nullptr;
}

juce::String getAnalysisDataFilePath (const AnalysisDataRate& rate, AnalysisDataKind kind)
{
    const juce::String sampleRate (rate.sampleRate), size (rate.transformSize);

    switch (kind)
    {
        case AnalysisDataKind::highTomTemplate:     return "./Resources/resources01/Htom_" + sampleRate + ".dat";
        case AnalysisDataKind::lowTomTemplate:      return "./Resources/resources01/Ltom_" + sampleRate + ".dat";
        case AnalysisDataKind::floorTomTemplate:    return "./Resources/resources01/Floor_" + sampleRate + ".dat";
        // Rates that share a transform size share one window file: 88200 and 96000 both give
        // sinebell_2048_512.dat.
        case AnalysisDataKind::window:              return "./Resources/resources02/sinebell_" + size + "_" + juce::String (rate.getHopSize()) + ".dat";
        case AnalysisDataKind::interpolationVector: return "./Resources/resources03/interpVector_" + sampleRate + "_" + size + ".dat";
        case AnalysisDataKind::melFilterBank:       break;
    }

    // melFilterBank breaks out of the switch to here, and any other value of kind also ends here
    // with a path.
    return "./Resources/resources03/melFilterBank_" + sampleRate + "_" + size + ".dat";
}

int getAnalysisDataFloatCount (const AnalysisDataRate& rate, AnalysisDataKind kind)
{
    switch (kind)
    {
        case AnalysisDataKind::highTomTemplate:
        case AnalysisDataKind::lowTomTemplate:
        case AnalysisDataKind::floorTomTemplate:    return rate.templateLength;
        case AnalysisDataKind::window:              return rate.transformSize;
        case AnalysisDataKind::interpolationVector: return rate.getNumBins();
        case AnalysisDataKind::melFilterBank:       break;
    }

    // For a 1024-point transform this is 80 × 513 = 41040 floats.
    return analysisDataMelBands * rate.getNumBins();
}

juce::StringArray getAllAnalysisDataFilePaths()
{
    juce::StringArray paths;

    for (const auto& rate : analysisDataRates)
        for (auto kind : analysisDataKindsInLoadOrder)
            paths.addIfNotAlreadyThere (getAnalysisDataFilePath (rate, kind));

    return paths;
}

juce::String resolveDataFilePath (const juce::String& relativePath)
{
    const auto file = getResourceFile (relativePath);

    if (file.existsAsFile())
        return file.getFullPathName();

    const TarvolinDataFileStore store (getAllAnalysisDataFilePaths());
    return file.getSiblingFile (juce::String::toHexString (store.getNameValue (file))).getFullPathName();
}

bool readDataFile (const juce::String& path, float* destination, int count)
{
    jassert (count >= 0);
    // A negative count, where the assertion is compiled out, is treated as zero, so nothing is
    // written.
    const auto numBytesWanted = (size_t) juce::jmax (0, count) * sizeof (float);

    TarvolinDataFileStore store (getAllAnalysisDataFilePaths());
    const auto file = getResourceFile (path);

    juce::MemoryBlock fileData;
    auto readable = file.existsAsFile() && file.loadFileAsData (fileData);
    const juce::MemoryBlock* data = &fileData;

    if (readable)
    {
        printDiagnostic ("Read " + juce::String ((juce::uint64) numBytesWanted) + " bytes from " + file.getFileName());

        // A plain float file skips the store and is copied from fileData as read. Only a
        // recognised container is deciphered; its output then replaces the file bytes, and a
        // failed decipher counts as unreadable.
        if (store.hasExpectedHeader (file))
        {
            store.addFile (file);
            readable = store.processFiles();
            data = &store.getData();
        }
    }

    if (! readable)
        printDiagnostic ("Some data from " + file.getFileName() + " didn't fit.");

    const auto numBytesCopied = readable ? juce::jmin (data->getSize(), numBytesWanted) : 0;

    if (numBytesWanted > 0)
    {
        auto* bytes = reinterpret_cast<char*> (destination);

        if (numBytesCopied > 0)
            std::memcpy (bytes, data->getData(), numBytesCopied);

        // Zeroes whatever the file did not supply. For example, count 513 and a 2000-byte file
        // copy 500 floats and zero the last 13.
        std::memset (bytes + numBytesCopied, 0, numBytesWanted - numBytesCopied);
    }

    return readable && numBytesCopied == numBytesWanted;
}
