#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MainAppWindow;

/**
    The application object that the framework drives: it owns the one main
    window from initialise() to shutdown(). Everything here runs on the
    message thread.
*/
class TarvolinApplication : public juce::JUCEApplication
{
public:
    TarvolinApplication();
    ~TarvolinApplication() override;

    const juce::String getApplicationName() override       { return "tarvolin"; }
    const juce::String getApplicationVersion() override    { return "1.5.0"; }
    bool moreThanOneInstanceAllowed() override             { return false; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

private:
    std::unique_ptr<MainAppWindow> mainWindow;
};
