/*
 * Opens a track's source file through a chain of checks: existence, opening, the header check, a
 * reader chosen by content from the basic formats, then the reader's own facts. Each check either
 * passes the file on or refuses it with a diagnostic and a problem-list entry. A header that
 * promises more frames than the file holds cuts the reader's length instead of refusing the file.
 * measureSourceLength runs once a reader exists and before any buffer is sized by its length, and
 * getOverviewStep decides whether a length is long enough to make a track at all.
 */
#include "engine/model/SourceFiles.h"
#include "engine/files/Diagnostics.h"
#include "engine/files/FilePaths.h"
#include "engine/files/TarvolinProblemReport.h"
#include "engine/files/Utf8Text.h"
#include "engine/model/AudioFileHeaders.h"
#include "engine/model/DecodedLength.h"
#include "engine/model/Track.h"

#include <cmath>

namespace
{
    void refuse (const juce::String& path, const juce::String& why)
    {
        // Every refusal is logged and listed the same way, so each caller only has to return an
        // empty reader after calling this.
        printDiagnostic ("Refused " + path + ": " + why);
        TarvolinProblemReport::addProblem (path, TarvolinProblemReport::unreadableFile);
    }

    // What no reader should hand on, whatever the format: the samples are read
    // and allocated by these.
    juce::String findUnusableFact (const juce::AudioFormatReader& reader)
    {
        if (reader.numChannels < 1 || reader.numChannels > (unsigned int) AudioFileHeaders::maxChannels)
            return "it has " + juce::String (reader.numChannels) + " channels";

        if (reader.bitsPerSample < 1 || reader.bitsPerSample > 64)
            return "it has " + juce::String (reader.bitsPerSample) + " bits per sample";

        if (! std::isfinite (reader.sampleRate) || reader.sampleRate <= 0.0)
            return "its sample rate is " + juce::String (reader.sampleRate);

        if (reader.lengthInSamples < 0)
            return "its length is negative";

        return {};
    }

    // Keys and values come from the file: damaged text is taken byte by byte.
    void repairMetadata (juce::StringPairArray& metadata)
    {
        const auto& keys = metadata.getAllKeys();
        const auto& values = metadata.getAllValues();
        bool damaged = false;

        // The scan stops at the first invalid key or value, since one is enough to rebuild the
        // whole set.
        for (int i = 0; i < metadata.size() && ! damaged; ++i)
            damaged = ! Utf8Text::isValid (keys[i]) || ! Utf8Text::isValid (values[i]);

        if (! damaged)
            return;

        juce::StringPairArray repaired;   // keys ignore case, as the readers' do

        // Every pair is rebuilt, valid ones included; if two damaged keys repair to the same text,
        // the later pair's value is the one kept.
        for (int i = 0; i < metadata.size(); ++i)
            repaired.set (Utf8Text::repaired (keys[i]), Utf8Text::repaired (values[i]));

        metadata = repaired;
    }

    // A step above 0 means at least 16384 samples are left: 20000 samples give step 1, 10000 give
    // 0 and no entry here.
    void reportShorter (const juce::String& path, juce::int64 samples)
    {
        // Too short to make a track at all, it is reported as that instead.
        if (getOverviewStep (samples) > 0)
            TarvolinProblemReport::addProblem (path, TarvolinProblemReport::shorterFile);
    }
}

std::unique_ptr<juce::AudioFormatReader> createSourceReader (const juce::String& path)
{
    const auto file = fileFromPath (path);

    if (! file.existsAsFile())
    {
        if (! file.isDirectory())
            TarvolinProblemReport::addProblem (path, TarvolinProblemReport::missingFile);

        return {};
    }

    std::unique_ptr<juce::InputStream> stream (file.createInputStream());

    if (stream == nullptr)
    {
        refuse (path, "it cannot be opened");
        return {};
    }

    const auto header = AudioFileHeaders::check (*stream);

    if (header.isRefused())
    {
        refuse (path, header.damage);
        return {};
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    // Every registered format is tried on the content.
    stream->setPosition (0);
    // The header check has read from the stream, which is why it is rewound just above; the
    // stream's ownership passes into this call.
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));

    if (reader == nullptr)
    {
        refuse (path, "no reader takes it");
        return {};
    }

    if (const auto unusable = findUnusableFact (*reader); unusable.isNotEmpty())
    {
        refuse (path, unusable);
        return {};
    }

    // A negative availableFrames leaves the reader's length alone. A header claiming 50000 frames
    // in a file with data for 30000 gives a 30000-sample reader and a shorter-file entry.
    if (header.availableFrames >= 0 && reader->lengthInSamples > header.availableFrames)
    {
        reader->lengthInSamples = header.availableFrames;
        reportShorter (path, header.availableFrames);
    }

    repairMetadata (reader->metadataValues);
    return reader;
}

std::uint32_t getOverviewStep (juce::int64 length) noexcept
{
    // For example, 441000 samples give 441000 / 16384 = 26 samples per point. Anything under 16384
    // gives 0, and the clamp keeps a huge length from wrapping the 32-bit result.
    return (std::uint32_t) juce::jlimit<juce::int64> (0, std::numeric_limits<std::uint32_t>::max(),
                                                      length / Track::overviewSize);
}

juce::int64 getMaxTrackSamples()
{
    // A reported size of 0 or less gives 0. With 16384 MB, half is 8192 MB, which as 4-byte floats
    // is 2147483648 samples.
    const auto megabytes = (juce::int64) juce::jmax (0, juce::SystemStats::getMemorySizeInMegabytes());
    return megabytes / 2 * 1024 * 1024 / (juce::int64) sizeof (float);
}

SourceLength measureSourceLength (juce::AudioFormatReader& reader, const juce::String& path, const JobControl& control)
{
    const auto maxSamples = getMaxTrackSamples();
    auto length = reader.lengthInSamples;

    if (DecodedLength::isCounted (reader))
    {
        // Counting one past what the machine holds tells a stream too long
        // for it from one that fits.
        const auto limit = juce::jmin (length, maxSamples + 1);
        const auto counted = DecodedLength::countSamples (fileFromPath (path), reader, limit, control);

        // A cancelled count returns how far it got and leaves the reader's length untouched.
        if (counted.cancelled)
            return { SourceLength::Ending::cancelled, counted.samples };

        // Reaching the limit means the stream is as long as the reader says or too long, so only a
        // count below it is an early end. With a limit of 101, a count of 80 makes the length 80,
        // while a count of 101 keeps the reader's length for the check below.
        if (counted.samples < limit)
        {
            reader.lengthInSamples = length = counted.samples;
            reportShorter (path, length);
        }
    }

    if (length > maxSamples)
    {
        refuse (path, "its " + juce::String (length) + " samples need more memory than this computer has");
        return { SourceLength::Ending::tooLong, length };
    }

    return { SourceLength::Ending::measured, length };
}
