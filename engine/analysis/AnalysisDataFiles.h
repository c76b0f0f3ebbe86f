#pragma once

#include <juce_core/juce_core.h>
#include <array>

/**
    The data files the analysis loads for a group's sample rate: three tom
    templates per rate, and per transform size N the analysis window, the
    interpolation vector from mel bands to frequency bins and the mel filter
    bank. Each file is a plain array of little-endian 32-bit floats, or an
    enciphered container of one (TarvolinDataFileStore).

    Layouts, with numBins = N / 2 + 1 and 80 mel bands:
    - template: templateLength samples of one tom hit, onset at sample 0;
    - window: N values, one per frame position;
    - interpolation vector: numBins fractional band positions p, one per
      frequency bin; bands floor(p) and floor(p) + 1 are read, so 0 <= p and
      floor(p) + 1 < 80;
    - mel filter bank: 80 x numBins, the weight of bin b in band m at b * 80 + m.

    Threads: any. Every call makes what it needs and shares nothing.
*/

inline constexpr int analysisDataMelBands = 80;

enum class AnalysisDataKind
{
    highTomTemplate,
    lowTomTemplate,
    floorTomTemplate,
    window,
    interpolationVector,
    melFilterBank
};

/** The order in which the analysis loads the six arrays of its rate. */
inline constexpr std::array<AnalysisDataKind, 6> analysisDataKindsInLoadOrder {
    AnalysisDataKind::highTomTemplate, AnalysisDataKind::lowTomTemplate, AnalysisDataKind::floorTomTemplate,
    AnalysisDataKind::window, AnalysisDataKind::interpolationVector, AnalysisDataKind::melFilterBank
};

/** One supported sample rate and the sizes of its data. */
struct AnalysisDataRate
{
    int sampleRate;
    int transformSize;
    int templateLength;

    constexpr int getHopSize() const noexcept    { return transformSize / 4; }
    constexpr int getNumBins() const noexcept    { return transformSize / 2 + 1; }
};

inline constexpr std::array<AnalysisDataRate, 5> analysisDataRates {{
    { 44100,  1024, 8192 },
    { 48000,  1024, 8916 },
    { 88200,  2048, 16384 },
    { 96000,  2048, 17833 },
    { 192000, 4096, 35666 }
}};

/** The entry of a rate (compared exactly), or nullptr for an unsupported one. */
const AnalysisDataRate* findAnalysisDataRate (double sampleRate) noexcept;

/** The relative path of an array of the rate, e.g.
    "./Resources/resources02/sinebell_1024_256.dat". */
juce::String getAnalysisDataFilePath (const AnalysisDataRate& rate, AnalysisDataKind kind);

/** The number of floats of an array of the rate. */
int getAnalysisDataFloatCount (const AnalysisDataRate& rate, AnalysisDataKind kind);

/** The relative paths of all 28 data files, each once. */
juce::StringArray getAllAnalysisDataFilePaths();

/**
    The path to read for a relative data-file path: the resolved resource file
    when it exists, else the file of the same folder named by the lowercase
    hexadecimal form of its name value (TarvolinDataFileStore::getNameValue),
    under which the files may be delivered as well.
*/
juce::String resolveDataFilePath (const juce::String& relativePath);

/**
    Fills count floats at destination from a data file (a resource path or an
    absolute path), deciphering an enciphered container in memory. A file
    shorter than count floats fills what it has and zeros the rest; a longer
    one is cut.

    Returns true only when all count floats came from the file: a missing,
    unreadable or short file, or a container whose key is unknown, gives false
    (the destination is then zero where the file gave nothing), so that the
    analysis refuses rather than run on zeros.
*/
bool readDataFile (const juce::String& path, float* destination, int count);
