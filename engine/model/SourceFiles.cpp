#include "engine/model/SourceFiles.h"
#include "engine/files/FilePaths.h"
#include "engine/files/TarvolinProblemReport.h"
#include "engine/model/Track.h"

std::unique_ptr<juce::AudioFormatReader> createSourceReader (const juce::String& path)
{
    const auto file = fileFromPath (path);

    if (! file.existsAsFile())
    {
        if (! file.isDirectory())
            TarvolinProblemReport::addProblem (path, TarvolinProblemReport::missingFile);

        return {};
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    // Every registered format is tried on the content.
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file.createInputStream()));

    if (reader == nullptr)
        TarvolinProblemReport::addProblem (path, TarvolinProblemReport::unreadableFile);

    return reader;
}

std::uint32_t getOverviewStep (juce::int64 length) noexcept
{
    return (std::uint32_t) juce::jlimit<juce::int64> (0, std::numeric_limits<std::uint32_t>::max(),
                                                      length / Track::overviewSize);
}
