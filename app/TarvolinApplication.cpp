#include "app/TarvolinApplication.h"

#include "app/MainAppWindow.h"
#include "app/OutsideRequests.h"
#include "app/QuitSignals.h"
#include "app/SingleInstance.h"
#include "app/TarvolinMainComponent.h"
#include "ui/dialogs/WindowEventsWatcher.h"

/** Wakes the framework's event loop through the main window every so often
    until it is stopped. */
class TarvolinApplication::QuitWaker : public juce::Thread
{
public:
    explicit QuitWaker (void* window) : juce::Thread ("quit waker"), nativeWindow (window) {}
    ~QuitWaker() override   { stopThread (-1); }

    void run() override
    {
        while (! threadShouldExit())
        {
            WindowEventsWatcher::wakeEventHandlingThrough (nativeWindow);
            wait (intervalMs);
        }
    }

private:
    static constexpr int intervalMs = 200;
    void* const nativeWindow;
};

TarvolinApplication::TarvolinApplication (juce::StringArray paths, SingleInstance* singleInstance)
    : commandLinePaths (std::move (paths)),
      instance (singleInstance)
{
}

TarvolinApplication::~TarvolinApplication() = default;

void TarvolinApplication::initialise (const juce::String&)
{
    // From now on a signal waits for the message thread instead of ending
    // the loop under an open question.
    QuitSignals::install();

    if (instance != nullptr)
        instance->startListening();

    mainWindow = std::make_unique<MainAppWindow>();
    outsideRequests = std::make_unique<OutsideRequests> (*mainWindow, instance);
    mainWindow->getMainComponent().openFilesFromCommandLine (commandLinePaths);
}

void TarvolinApplication::shutdown()
{
    quitWaker.reset();
    outsideRequests.reset();

    if (instance != nullptr)
        instance->stopListening();

    auto window = std::move (mainWindow);
    window.reset();
}

void TarvolinApplication::anotherInstanceStarted (const juce::String&)
{
}

void TarvolinApplication::systemRequestedQuit()
{
    if (mainWindow == nullptr)
        return;

    if (! mainWindow->getMainComponent().getWorkspace().closeAllGroups())
        return;

    quit();

    // After a question's modal loop the framework's outer loop may go back
    // to sleep with the quit already taken in, and no message can be posted
    // to wake it any more: X events from a thread of its own do, until the
    // loop has ended.
    if (quitWaker == nullptr)
    {
        quitWaker = std::make_unique<QuitWaker> (mainWindow->getPeer() != nullptr ? mainWindow->getPeer()->getNativeHandle()
                                                                                  : nullptr);
        quitWaker->startThread();
    }
}
