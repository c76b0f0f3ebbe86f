// The child process of the crash tests: runs one operation on a fixture folder
// and is killed by the test (through strace) at one of its system calls.
//
//     tarvolin_storage_crash_child OPERATION FOLDER [kill-at-question]
//
// Before and after the change itself it writes a marker line to the standard
// error stream, so that a trace shows which system calls belong to the change.
// When the operation does not complete, what it told the user goes to the
// standard output. With kill-at-question it kills itself when the user is
// asked something (the problems of an import), as a crash or a logout while
// the dialog is up would end it.
//
//     tarvolin_storage_crash_child hold FILE
//
// opens FILE as a group, as the program does, writes "held" or "refused" to
// the standard output and keeps the group open until its standard input ends:
// another program that has the file open.
#include "engine/model/Group.h"
#include "support/StorageCrashOperations.h"

#include <juce_events/juce_events.h>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace
{
    void writeTo (int fd, const char* text)
    {
        [[maybe_unused]] const auto written = ::write (fd, text, std::strlen (text));
    }

    // One write of its own, which the trace can find.
    void writeMarker (const char* text)     { writeTo (2, text); }
}

int main (int argc, char** argv)
{
    const bool killAtQuestion = argc == 4 && juce::String (argv[3]) == "kill-at-question";

    if (argc != 3 && ! killAtQuestion)
    {
        std::fprintf (stderr, "usage: %s OPERATION FOLDER [kill-at-question]\n", argv[0]);
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;

    if (juce::String (argv[1]) == "hold")
    {
        juce::TimeSliceThread thread ("holding");
        Group group (argv[2], thread, nullptr);
        writeTo (1, group.isLoadedOk() ? "held\n" : "refused\n");

        char byte = 0;

        while (::read (0, &byte, 1) > 0) {}

        return 0;
    }

    std::function<void()> atQuestion;

    if (killAtQuestion)
        atQuestion = [] { ::raise (SIGKILL); };

    juce::String failureMessage;
    const bool completed = StorageCrashOperations::run (argv[1], juce::File (argv[2]),
                                                        [] { writeMarker ("tarvolin-crash-child: change begins\n"); },
                                                        atQuestion, &failureMessage);
    writeMarker ("tarvolin-crash-child: change ends\n");

    if (! completed)
        writeTo (1, (failureMessage + "\n").toRawUTF8());

    return completed ? 0 : 1;
}
