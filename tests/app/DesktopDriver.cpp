/*
 * Drives an X display for tests by running xdotool, xwd, xrefresh and xprop as child processes.
 * Every public call builds an argument list and hands it to runTool, which sets DISPLAY for the
 * child through env, collects its standard output, bounds its run time and reports success only on
 * exit code 0. Window ids are the strings xdotool prints, passed back unchanged as arguments. Key
 * and typing calls go through startCommandOn, which adds a focus step only when the window lacks
 * the focus. Screenshots go through one fixed file in the scratch folder.
 */
#include "DesktopDriver.h"

#include "XwdImage.h"

#include "support/Polling.h"

namespace
{
    // Long enough for a tool on a loaded machine; a hung one is killed.
    constexpr int toolTimeoutMs = 30000;
    constexpr int pollIntervalMs = 100;
    // A drag of offset (0, -360) thus moves in ten 36-pixel steps.
    constexpr int dragSteps = 10;
    constexpr int newWindowDelayMs = 500;
    // With a 60000 ms timeout, pressUntilGone presses at most about twenty times.
    constexpr int repeatIntervalMs = 3000;
}

DesktopDriver::DesktopDriver (const juce::String& displayName, const juce::File& scratch)
    : display (displayName), scratchFolder (scratch)
{
}

bool DesktopDriver::runTool (const juce::StringArray& command, juce::String* output)
{
    juce::StringArray withDisplay { "env", "DISPLAY=" + display };
    withDisplay.addArray (command);

    juce::ChildProcess process;

    if (! process.start (withDisplay, juce::ChildProcess::wantStdOut))
        return false;

    const auto text = process.readAllProcessOutput();

    // A tool still running after 30 s is killed and counts as failed, and its output is not handed
    // back.
    if (! process.waitForProcessToFinish (toolTimeoutMs))
    {
        process.kill();
        return false;
    }

    // Output is stored before the exit code is checked, so a caller still gets what a failing tool
    // printed.
    if (output != nullptr)
        *output = text;

    return process.getExitCode() == 0;
}

juce::StringArray DesktopDriver::findWindows (const juce::String& titlePattern)
{
    juce::String output;
    // The result is ignored: a failed search parses to whatever ids it printed, usually none.
    runTool ({ "xdotool", "search", "--onlyvisible", "--name", titlePattern }, &output);

    // Trimming and removing empty lines turn empty output into an empty array rather than one
    // empty id.
    auto ids = juce::StringArray::fromLines (output.trim());
    ids.removeEmptyStrings();
    return ids;
}

juce::String DesktopDriver::getTitle (const WindowId& window)
{
    juce::String title;
    return runTool ({ "xdotool", "getwindowname", window }, &title) ? title.trimEnd() : juce::String();
}

juce::StringArray DesktopDriver::listWindowTitles()
{
    juce::StringArray titles;

    for (const auto& window : findWindows ("."))
        titles.add (getTitle (window));

    return titles;
}

DesktopDriver::WindowId DesktopDriver::waitForWindow (const juce::String& titlePattern, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        const auto windows = findWindows (titlePattern);

        if (! windows.isEmpty())
        {
            juce::Thread::sleep (newWindowDelayMs);
            // The last id is returned, the newest when several windows match.
            return windows[windows.size() - 1];
        }

        // The deadline is checked after a search, so even timeoutMs 0 searches once.
        if (juce::Time::getMillisecondCounter() > deadline)
            return {};

        juce::Thread::sleep (pollIntervalMs);
    }
}

bool DesktopDriver::waitUntilGone (const juce::String& titlePattern, int timeoutMs)
{
    return pollUntil ([&] { return findWindows (titlePattern).isEmpty(); }, timeoutMs, pollIntervalMs);
}

juce::StringArray DesktopDriver::startCommandOn (const WindowId& window)
{
    // Focusing the window that has the focus already makes the framework move
    // its focus inside the window (an open text edit ends): only when needed.
    juce::String focused;
    runTool ({ "xdotool", "getwindowfocus" }, &focused);

    // The focus is already there, so the command starts with bare xdotool.
    if (focused.trim() == window)
        return { "xdotool" };

    // --sync waits until the focus has moved before the later key or type commands in the same
    // call run.
    return { "xdotool", "windowfocus", "--sync", window };
}

bool DesktopDriver::pressKeys (const WindowId& window, const juce::StringArray& keys)
{
    auto command = startCommandOn (window);
    command.addArray ({ "key", "--delay", "50" });
    command.addArray (keys);
    return runTool (command);
}

bool DesktopDriver::pressUntilGone (const WindowId& window, const juce::String& key, const juce::String& titlePattern,
                                    int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // Each round may wait a further 3000 ms, so the total can pass timeoutMs by up to one
    // interval.
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        // The press result is ignored; only the window disappearing counts.
        pressKeys (window, { key });

        if (waitUntilGone (titlePattern, repeatIntervalMs))
            return true;
    }

    return false;
}

bool DesktopDriver::typeText (const WindowId& window, const juce::String& text)
{
    auto command = startCommandOn (window);
    // The text is one argument, so spaces need no quoting.
    command.addArray ({ "type", "--delay", "20", text });
    return runTool (command);
}

bool DesktopDriver::click (const WindowId& window, juce::Point<int> point)
{
    juce::StringArray command { "xdotool", "mousemove", "--window", window, "--sync", juce::String (point.x),
                                juce::String (point.y), "sleep", "0.2", "click", "1" };
    return runTool (command);
}

bool DesktopDriver::drag (const WindowId& window, juce::Point<int> from, juce::Point<int> offset)
{
    juce::StringArray command { "xdotool", "mousemove", "--window", window, "--sync", juce::String (from.x),
                                juce::String (from.y), "sleep", "0.2", "mousedown", "1" };

    for (int step = 1; step <= dragSteps; ++step)
    {
        // Multiplying before dividing makes the last step land exactly on from + offset; step 3 of
        // (0, -360) gives (0, -108).
        const auto point = from + offset * step / dragSteps;
        command.addArray ({ "sleep", "0.05", "mousemove", "--window", window, juce::String (point.x), juce::String (point.y) });
    }

    command.addArray ({ "sleep", "0.2", "mouseup", "1" });
    return runTool (command);
}

juce::Rectangle<int> DesktopDriver::getGeometry (const WindowId& window)
{
    juce::String output;

    if (! runTool ({ "xdotool", "getwindowgeometry", "--shell", window }, &output))
        return {};

    juce::StringPairArray values;

    // Each line is KEY=value, split at its first '='.
    for (const auto& line : juce::StringArray::fromLines (output))
        values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));

    // A missing key reads as 0.
    return { values["X"].getIntValue(), values["Y"].getIntValue(), values["WIDTH"].getIntValue(),
             values["HEIGHT"].getIntValue() };
}

juce::Image DesktopDriver::takeScreenshot (const WindowId& window)
{
    const auto dumpFile = scratchFolder.getChildFile ("window.xwd");
    // Deleting first keeps a failed xwd from leaving an old picture to be read.
    dumpFile.deleteFile();

    if (! runTool ({ "xwd", "-silent", "-id", window, "-out", dumpFile.getFullPathName() }))
        return {};

    juce::MemoryBlock dump;

    if (! dumpFile.loadFileAsData (dump))
        return {};

    juce::String error;
    return XwdImage::read (dump, error);
}

bool DesktopDriver::exposeEveryWindow()
{
    return runTool ({ "xrefresh" });
}

bool DesktopDriver::hasWindowManager()
{
    juce::String output;
    // Success needs both exit code 0 and the property being set on the root window.
    return runTool ({ "xprop", "-root", "_NET_SUPPORTING_WM_CHECK" }, &output) && output.contains ("window id");
}
