#include "TemporaryFolder.h"

TemporaryFolder::TemporaryFolder()
    // A unique name: tests run in parallel processes, and a merely
    // nonexistent name could be picked by two of them at once.
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("tarvolin-test-" + juce::Uuid().toString()))
{
    folder.createDirectory();
}

TemporaryFolder::~TemporaryFolder()
{
    folder.deleteRecursively();
}
