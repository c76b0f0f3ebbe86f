#pragma once

#include <juce_core/juce_core.h>
#include <unistd.h>

/**
    A file of this fuzzing process that each input is written into, for code
    that takes a path (opening an audio file, a settings file, a data file).
    It lives in a folder of the process's own (in memory where the system
    offers one) and goes with it at exit.
*/
class FuzzScratchFile
{
public:
    /** The file named name in this process's folder. */
    static juce::File get (const juce::String& name)
    {
        return getFolder().getChildFile (name);
    }

    /** Writes the input into the file named name and returns it. */
    static juce::File write (const juce::String& name, const std::uint8_t* data, size_t size)
    {
        auto file = get (name);
        file.replaceWithData (data, size);

        if (size == 0)
            file.create();   // replaceWithData deletes the file instead

        return file;
    }

private:
    static const juce::File& getFolder()
    {
        static const Folder folder;
        return folder.file;
    }

    struct Folder
    {
        Folder()
        {
            const juce::File memory ("/dev/shm");
            const auto parent = memory.isDirectory() && memory.hasWriteAccess()
                                    ? memory : juce::File::getSpecialLocation (juce::File::tempDirectory);
            file = parent.getChildFile ("tarvolin-fuzz-" + juce::String ((int) getpid()));
            file.createDirectory();
        }

        ~Folder()   { file.deleteRecursively(); }

        juce::File file;
    };
};
