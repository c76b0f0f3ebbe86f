#pragma once

#include "app/MainAppWindow.h"
#include "app/TarvolinMainComponent.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The program's main window in a test: HOME in a temporary folder (so the
    user folder, its settings and its working files are the test's own), the
    questions scripted, and the window built and destroyed on the test's
    thread, which is the message thread.

    Unless a test says otherwise the settings file already records an earlier
    start, so no settings dialog opens during construction.
*/
class ShellTestBench
{
public:
    ShellTestBench();
    ~ShellTestBench();

    /** ~/.config/Tarvolin below the temporary HOME. */
    juce::File getUserFolder() const;

    /** Writes these keys into the settings file (creating it). */
    void writeSettings (std::initializer_list<std::pair<const char*, juce::String>> values) const;

    MainAppWindow& makeWindow();
    void destroyWindow();

    MainAppWindow& getWindow()                  { return *window; }
    TarvolinMainComponent& getMain()            { return window->getMainComponent(); }

    /** Writes a one-channel WAV file of this many samples (long enough to pass without a warning) into the temporary folder. */
    juce::File writeWav (const juce::String& name, juce::int64 length = 44100 * 31) const;

    /** A group of one committed, never saved track: it needs saving. */
    void openUnsavedGroup();

    /** Runs the message loop for a while. */
    static void pump (int milliseconds = 50);

    TemporaryFolder home;
    ScriptedPrompts prompts;

private:
    juce::String oldHome;
    std::unique_ptr<MainAppWindow> window;
};
