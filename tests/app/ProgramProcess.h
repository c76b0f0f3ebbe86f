#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

/**
    The real program started as a child process of a test: its own working
    folder, its own HOME, its arguments one by one, its standard error kept
    in a file and its standard output in another beside it (the error file's
    name with "-output" added). Stopped only by its own process id. Variables
    of the test's environment may be replaced (DISPLAY, PATH ...).
*/
class ProgramProcess
{
public:
    ProgramProcess (const juce::StringArray& arguments, const juce::File& workingFolder, const juce::File& home,
                    const juce::File& errorFile, const juce::StringPairArray& environment = {});

    /** Kills the process when it still runs. */
    ~ProgramProcess();

    bool started() const noexcept               { return pid > 0; }

    /** Waits up to timeoutMs for the end; its exit code, or -1 when it is
        still running (or ended by a signal). */
    int waitForExit (int timeoutMs);

    bool isRunning();

    void sendSignal (int signal);

    juce::String readErrors() const             { return errorFile.loadFileAsString(); }
    juce::String readOutput() const             { return outputFile.loadFileAsString(); }

    /** Its standard error without the X errors that a display without a
        window manager gives every start. */
    juce::String readErrorsWithoutXNoise() const
    {
        juce::StringArray lines;

        for (const auto& line : juce::StringArray::fromLines (readErrors()))
            if (! line.contains ("BadAtom"))
                lines.add (line);

        return lines.joinIntoString ("\n");
    }

    /** The program, from the build. */
    static juce::File getProgram();

private:
    pid_t pid = -1;
    int exitCode = -1;
    bool ended = false;
    juce::File errorFile, outputFile;
};
