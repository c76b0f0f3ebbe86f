#include "app/TarvolinApplication.h"

#include "app/MainAppWindow.h"
#include "app/QuitSignals.h"
#include "app/SingleInstance.h"
#include "app/TarvolinMainComponent.h"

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
    mainWindow->getMainComponent().openFilesFromCommandLine (commandLinePaths);

    startTimer (requestIntervalMs);
}

void TarvolinApplication::shutdown()
{
    stopTimer();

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

    if (mainWindow->getMainComponent().getWorkspace().closeAllGroups())
        quit();
}

bool TarvolinApplication::canTakeRequests() const
{
    return mainWindow != nullptr
        && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0
        && ! mainWindow->getMainComponent().isDragInProgress();
}

void TarvolinApplication::timerCallback()
{
    if (! canTakeRequests())
        return;

    if (QuitSignals::takeRequest())
    {
        mainWindow->closeButtonPressed();
        return;
    }

    // One request at a time: its import runs before the next is looked at.
    juce::StringArray paths;

    if (instance != nullptr && instance->takeNextRequest (paths))
    {
        mainWindow->getMainComponent().openFilesFromCommandLine (paths);
        mainWindow->toFront (true);
    }
}
