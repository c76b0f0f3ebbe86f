#pragma once

#include <juce_core/juce_core.h>

/**
    Where the program's images, documents and analysis data files are found.

    Every caller names a resource by a relative path beginning "./Resources/";
    it is resolved below the resource root:
    - the folder of the executable, when a "Resources" folder lies next to it
      (the build tree runs as is);
    - else the folder "Tarvolin" of the common application-data folder.

    Threads: any. The root override is meant for tests and is guarded by a lock,
    so a job thread may resolve paths while the message thread sets it.
*/

/** The relative path resolved as the framework resolves a child path (a
    leading "./" dropped, "../" going up, an absolute path used unchanged).
    The file need not exist. */
juce::File getResourceFile (const juce::String& relativePath);

/** The folder that relative resource paths are resolved against. */
juce::File getResourceRoot();

/** Makes getResourceRoot return this folder; an empty juce::File goes back to
    the normal rule. */
void setResourceRootOverride (const juce::File& root);
