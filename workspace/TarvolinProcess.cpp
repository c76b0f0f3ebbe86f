#include "TarvolinProcess.h"

TarvolinProcess::TarvolinProcess (Group& group, int numThreads)
    : juce::ThreadWithProgressWindow ("Analyzing " + group.getName(), true, true, 10000, "Cancel"),
      analysis (group, numThreads)
{
}

TarvolinProcess::~TarvolinProcess() = default;

void TarvolinProcess::run()
{
    GroupAnalysis::Callbacks callbacks;
    callbacks.setProgress = [this] (double value) { setProgress (value); };
    callbacks.shouldExit = [this] { return threadShouldExit(); };
    analysis.run (callbacks);
}
