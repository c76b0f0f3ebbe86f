/*
 * Resolves resource paths against a root picked in order: a test override, then the executable's
 * folder when it holds a Resources folder, then a Tarvolin folder in the common application data.
 * The override lives in a function-local static that is read and written only under overrideLock.
 */
#include "engine/files/ResourceFiles.h"

#include <mutex>

namespace
{
    std::mutex overrideLock;

    juce::File& getOverride()
    {
        static juce::File root;
        return root;
    }
}

juce::File getResourceRoot()
{
    {
        // The lock covers only the read of the override, so the folder lookups below run without
        // it.
        const std::scoped_lock lock (overrideLock);

        if (getOverride() != juce::File())
            return getOverride();
    }

    const auto executableFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();

    if (executableFolder.getChildFile ("Resources").isDirectory())
        return executableFolder;

    return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory).getChildFile ("Tarvolin");
}

juce::File getResourceFile (const juce::String& relativePath)
{
    return getResourceRoot().getChildFile (relativePath);
}

void setResourceRootOverride (const juce::File& root)
{
    const std::scoped_lock lock (overrideLock);
    getOverride() = root;
}
