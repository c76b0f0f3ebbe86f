#pragma once

#include <juce_core/juce_core.h>

/**
    The files named on the command line, one per argument as the shell split
    them (quotes, spaces and all), each made absolute against the working
    folder of the start that named it; empty arguments are dropped.

    Threads: any; the entry point calls it before the framework starts.
*/
juce::StringArray makeCommandLinePaths (const juce::StringArray& arguments, const juce::File& workingFolder);
