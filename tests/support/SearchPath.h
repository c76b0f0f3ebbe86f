#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

/**
    The test process's search path, changed for as long as the object lives:
    with a folder of the test's own first (stand-ins for the desktop's
    tools), or without the folders that hold the desktop's file choosers
    (zenity, kdialog), so the framework draws its own.

    The framework settles once per process on which chooser it uses, at its
    first chooser: change the path before that.
*/
class SearchPath
{
public:
    static SearchPath withFirst (const juce::File& folder)
    {
        SearchPath path;
        setenv ("PATH", (folder.getFullPathName() + ":" + path.previous).toRawUTF8(), 1);
        return path;
    }

    static SearchPath withoutDesktopChoosers()
    {
        SearchPath path;
        setenv ("PATH", removeDesktopChoosers (path.previous).toRawUTF8(), 1);
        return path;
    }

    /** The search path given without the folders that hold zenity or kdialog. */
    static juce::String removeDesktopChoosers (const juce::String& searchPath)
    {
        juce::StringArray kept;

        for (const auto& folder : juce::StringArray::fromTokens (searchPath, ":", ""))
            if (folder.isNotEmpty() && ! juce::File (folder).getChildFile ("zenity").exists()
                && ! juce::File (folder).getChildFile ("kdialog").exists())
                kept.add (folder);

        return kept.joinIntoString (":");
    }

    SearchPath (SearchPath&& other) noexcept : previous (std::move (other.previous))    { other.previous = {}; }

    ~SearchPath()
    {
        if (previous.isNotEmpty())
            setenv ("PATH", previous.toRawUTF8(), 1);
    }

private:
    SearchPath() : previous (juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin")) {}

    juce::String previous;

    JUCE_DECLARE_NON_COPYABLE (SearchPath)
};
