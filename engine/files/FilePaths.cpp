#include "engine/files/FilePaths.h"

juce::File fileFromPath (const juce::String& path)
{
    if (path.isEmpty())
        return {};

    // getChildFile copes with both absolute and relative paths.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}
