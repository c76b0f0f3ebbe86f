#pragma once

#include "support/TemporaryFolder.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

/** A stand-in for xdg-open, first on the search path while it lives, that
    writes down how many arguments it got and its first one, and then waits
    for the test to let it go (at most half a minute). */
struct FakeOpener
{
    FakeOpener()
    {
        const auto script = folder.getChildFile ("xdg-open");
        script.replaceWithText ("#!/bin/sh\n"
                                "printf '%s\\n' \"$#\" > \"" + arguments.getFullPathName() + ".part\"\n"
                                "printf '%s' \"$1\" >> \"" + arguments.getFullPathName() + ".part\"\n"
                                "mv \"" + arguments.getFullPathName() + ".part\" \"" + arguments.getFullPathName() + "\"\n"
                                "i=0; while [ ! -e \"" + release.getFullPathName() + "\" ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done\n",
                                false, false, "\n");
        script.setExecutePermission (true);

        previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
        setenv ("PATH", (folder.getFolder().getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    }

    ~FakeOpener()
    {
        setenv ("PATH", previousPath.toRawUTF8(), 1);

        // Let the waiting openers see the release before the folder goes.
        release.create();
        juce::Thread::sleep (300);
    }

    /** What the last opener wrote down ("1\n" and the path for one
        argument), once it has; empty after a few seconds without. */
    juce::String waitForArguments() const
    {
        for (int i = 0; i < 500 && ! arguments.existsAsFile(); ++i)
            juce::Thread::sleep (10);

        return arguments.loadFileAsString();
    }

    TemporaryFolder folder;
    juce::File arguments = folder.getChildFile ("arguments"), release = folder.getChildFile ("release");
    juce::String previousPath;
};
