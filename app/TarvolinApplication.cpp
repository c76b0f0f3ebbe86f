#include "app/TarvolinApplication.h"

#include "app/MainAppWindow.h"
#include "app/OutsideRequests.h"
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
    outsideRequests = std::make_unique<OutsideRequests> (*mainWindow, instance);
    mainWindow->getMainComponent().openFilesFromCommandLine (commandLinePaths);
}

void TarvolinApplication::shutdown()
{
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

    if (mainWindow->getMainComponent().getWorkspace().closeAllGroups())
        quit();
}
