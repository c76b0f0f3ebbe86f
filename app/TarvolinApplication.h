#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MainAppWindow;
class OutsideRequests;
class SingleInstance;

/**
    The application object that the framework drives: it owns the one main
    window from initialise() to shutdown(), and with it what arrives from
    outside the window (OutsideRequests): the files of later starts, through
    the single instance's listener, and the signals that ask the program to
    quit. Once it has quit, a thread of its own wakes the framework's loop
    until it ends (after a question's modal loop that loop may sleep with
    the quit taken in and no message able to wake it).

    The entry point hands in the files of its own command line and the
    single-instance claim, which outlives this object.

    Threads: message thread only.
*/
class TarvolinApplication : public juce::JUCEApplication
{
public:
    /** instance may be null (no hand-over). */
    TarvolinApplication (juce::StringArray commandLinePaths, SingleInstance* instance);
    ~TarvolinApplication() override;

    const juce::String getApplicationName() override       { return "tarvolin"; }
    const juce::String getApplicationVersion() override    { return "1.5.0"; }

    /** One instance per user is kept by the entry point: the framework's own
        lock is one for the whole machine and cannot hand files over here. */
    bool moreThanOneInstanceAllowed() override             { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;

    /** Later starts reach the running instance through its listener. */
    void anotherInstanceStarted (const juce::String& commandLine) override;

    /** Closes every group (each unsaved one asks) and then quits; a cancelled
        question keeps the program running. */
    void systemRequestedQuit() override;

private:
    const juce::StringArray commandLinePaths;
    SingleInstance* const instance;
    std::unique_ptr<MainAppWindow> mainWindow;
    std::unique_ptr<OutsideRequests> outsideRequests;

    class QuitWaker;
    std::unique_ptr<QuitWaker> quitWaker;
};
