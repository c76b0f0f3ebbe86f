/*
 * Starts a program as a child process through posix_spawn, with its own argument list, an
 * environment built from the caller's, a chosen working folder, and standard error and output sent
 * to two files. After that the child is tracked only by its process id. isRunning reaps the child
 * with a non-blocking waitpid and stores its exit code. waitForExit polls isRunning, and the
 * destructor kills and reaps a child that has not yet been seen to end. The shared ended flag
 * keeps the pid from being waited on a second time.
 */
#include "ProgramProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

// The calling process's environment, a null-terminated array of "NAME=value" strings, copied
// below.
extern char** environ;

ProgramProcess::ProgramProcess (const juce::StringArray& arguments, const juce::File& workingFolder,
                                const juce::File& home, const juce::File& errors,
                                const juce::StringPairArray& replacedVariables)
    : errorFile (errors),
      outputFile (errors.getSiblingFile (errors.getFileNameWithoutExtension() + "-output" + errors.getFileExtension()))
{
    const auto program = getProgram().getFullPathName().toStdString();

    // argv[0] is the program's full path, followed by the arguments in order.
    std::vector<std::string> argumentStrings { program };

    for (const auto& argument : arguments)
        argumentStrings.push_back (argument.toStdString());

    // HOME goes first and the replaced variables follow, so the child sees the given home whatever
    // the test's own HOME is.
    std::vector<std::string> environment { "HOME=" + home.getFullPathName().toStdString() };

    for (const auto& name : replacedVariables.getAllKeys())
        environment.push_back ((name + "=" + replacedVariables[name]).toStdString());

    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string variable (*entry);
        const auto name = juce::String (variable).upToFirstOccurrenceOf ("=", false, false);

        // HOME, XDG_CONFIG_HOME and every replaced name are skipped so each appears once; dropping
        // XDG_CONFIG_HOME leaves the child to look for its settings below HOME.
        if (name != "HOME" && name != "XDG_CONFIG_HOME" && ! replacedVariables.getAllKeys().contains (name))
            environment.push_back (variable);
    }

    // These hold pointers into the strings above, which must stay alive and unchanged until
    // posix_spawn returns.
    std::vector<char*> argv, envp;

    for (auto& s : argumentStrings)
        argv.push_back (s.data());

    for (auto& s : environment)
        envp.push_back (s.data());

    // posix_spawn needs both arrays to end with a null pointer.
    argv.push_back (nullptr);
    envp.push_back (nullptr);

    const auto workingPath = workingFolder.getFullPathName().toStdString();
    const auto errorPath = errorFile.getFullPathName().toStdString();
    const auto outputPath = outputFile.getFullPathName().toStdString();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addchdir_np (&actions, workingPath.c_str());
    // Both files are opened in the child and truncated, so a repeated start with the same error
    // file overwrites earlier text; new files get owner-only permissions.
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    // On failure pid becomes -1, so started() is false and the other methods do nothing.
    if (posix_spawn (&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;

    posix_spawn_file_actions_destroy (&actions);
}

ProgramProcess::~ProgramProcess()
{
    // A child already reaped by isRunning is not killed, because its pid may belong to another
    // process by then.
    if (pid > 0 && ! ended)
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
    }
}

bool ProgramProcess::isRunning()
{
    if (pid <= 0 || ended)
        return false;

    int status = 0;

    // With WNOHANG, waitpid returns 0 while the child runs; it returns the pid only once, when it
    // reaps the ended child, which is why ended is stored.
    if (::waitpid (pid, &status, WNOHANG) == pid)
    {
        ended = true;
        // A child ended by a signal has no exit status, so -1 is recorded.
        exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        return false;
    }

    return true;
}

int ProgramProcess::waitForExit (int timeoutMs)
{
    // Example: a counter at 1000 and 60000 ms give a deadline of 61000, checked every 20 ms.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (isRunning() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (20);

    // Gives -1 if the child has not ended when the deadline passes.
    return ended ? exitCode : -1;
}

void ProgramProcess::sendSignal (int signal)
{
    if (pid > 0 && ! ended)
        ::kill (pid, signal);
}

juce::File ProgramProcess::getProgram()
{
    return juce::File (TARVOLIN_PROGRAM);
}
