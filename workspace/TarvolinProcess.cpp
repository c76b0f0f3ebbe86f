#include "workspace/TarvolinProcess.h"
#include "engine/files/FilePaths.h"
#include "workspace/TarvolinSettings.h"

TarvolinProcess::TarvolinProcess (Group& group, int numThreads)
    : title ("Analyzing " + group.getName()),
      analysis (group, getAnalysisFolder (TarvolinSettings::getInstance()), numThreads)
{
}

TarvolinProcess::~TarvolinProcess() = default;

juce::String TarvolinProcess::getFailureMessage() const
{
    if (! hasFailed())
        return {};

    return "Analyze seems to have failed. Please try again. If the problem persists contact us.";
}

juce::File TarvolinProcess::getAnalysisFolder (const TarvolinSettings& settings)
{
    const auto path = settings.getPath (TarvolinSettings::Field::tempFileLocation);

    // A folder stored as an empty text names no folder: the default is used.
    const auto base = settings.isUnset (TarvolinSettings::Field::tempFileLocation) || path.isEmpty()
                          ? juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                          : fileFromPath (path);

    return base.getChildFile ("Tarvolin");
}
