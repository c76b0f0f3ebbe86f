/*
 * Starts a private Xvfb server as a child process and learns its display number over a pipe. The
 * child gets the pipe's write end as descriptor 3 and is passed "-displayfd 3", and it writes the
 * number and a newline there once it accepts clients. The constructor turns that line into name as
 * ":N", or stops the server if no line arrives in twenty seconds. stop, which the destructor also
 * runs, sends SIGTERM and reaps the child, escalating to SIGKILL after five seconds.
 */
#include "VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace
{
    // The server writes its display number here once it accepts clients.
    constexpr int displayNumberFd = 3;
    constexpr int startTimeoutMs = 20000;
    constexpr int stopTimeoutMs = 5000;
}

VirtualDisplay::VirtualDisplay (int width, int height, const juce::File& logFile)
{
    int fds[2];

    if (::pipe (fds) != 0)
        return;

    const auto log = logFile.getFullPathName().toStdString();
    std::vector<std::string> arguments { "Xvfb", "-displayfd", std::to_string (displayNumberFd),
                                         "-screen", "0", std::to_string (width) + "x" + std::to_string (height) + "x24",
                                         "-nolisten", "tcp", "-noreset" };
    std::vector<char*> argv;

    for (auto& argument : arguments)
        argv.push_back (argument.data());

    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, fds[1], displayNumberFd);
    // The child loses the read end, so only the parent reads the number.
    posix_spawn_file_actions_addclose (&actions, fds[0]);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    if (posix_spawnp (&pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;

    posix_spawn_file_actions_destroy (&actions);
    ::close (fds[1]);

    std::string number;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) startTimeoutMs;

    while (pid > 0 && juce::Time::getMillisecondCounter() < deadline)
    {
        pollfd request { fds[0], POLLIN, 0 };

        // Polling in 100 ms slices keeps the deadline checked even while nothing arrives.
        if (::poll (&request, 1, 100) <= 0)
            continue;

        char c = 0;

        if (::read (fds[0], &c, 1) != 1)
            break;

        if (c == '\n')
        {
            name = ":" + juce::String (number);
            break;
        }

        number += c;
    }

    ::close (fds[0]);

    // A failed spawn, a read error or end of file, or the deadline passing all leave name empty.
    // The server is then stopped, so isRunning reports false.
    if (name.isEmpty())
        stop();
}

VirtualDisplay::~VirtualDisplay()
{
    stop();
}

void VirtualDisplay::stop()
{
    if (pid <= 0)
        return;

    ::kill (pid, SIGTERM);
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) stopTimeoutMs;

    // With WNOHANG, waitpid returns 0 while the child still runs. Any other result means it was
    // reaped or cannot be waited for, and the loop ends.
    while (::waitpid (pid, nullptr, WNOHANG) == 0)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
            break;
        }

        juce::Thread::sleep (20);
    }

    pid = -1;
}
