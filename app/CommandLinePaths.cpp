/*
 * Turns each non-empty command-line argument into an absolute path, in argument order, resolving
 * relative ones against the given working folder.
 */
#include "app/CommandLinePaths.h"

namespace
{
    juce::String makeAbsolute (const juce::String& argument, const juce::File& workingFolder)
    {
        if (argument.startsWithChar ('/'))
            return juce::File (argument).getFullPathName();

        // The shell has expanded every tilde it meant: one left is part of a name.
        if (argument.startsWithChar ('~'))
            return juce::File (workingFolder.getFullPathName() + "/" + argument).getFullPathName();

        // Anything else is relative: "a/b.wav" with working folder "/home/u" becomes
        // "/home/u/a/b.wav".
        return workingFolder.getChildFile (argument).getFullPathName();
    }
}

juce::StringArray makeCommandLinePaths (const juce::StringArray& arguments, const juce::File& workingFolder)
{
    juce::StringArray paths;

    for (const auto& argument : arguments)
        if (argument.isNotEmpty())
            paths.add (makeAbsolute (argument, workingFolder));

    return paths;
}
