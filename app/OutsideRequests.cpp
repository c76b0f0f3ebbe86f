/*
 * Looks on a timer for quit signals and handed-over files. While the program is free, it carries
 * out whichever arrived first by comparing their arrival numbers.
 */
#include "app/OutsideRequests.h"

#include "app/MainAppWindow.h"
#include "app/QuitSignals.h"
#include "app/SingleInstance.h"
#include "app/TarvolinMainComponent.h"
#include "workspace/TarvolinWorkspace.h"
#include "workspace/UserPrompts.h"

OutsideRequests::OutsideRequests (MainAppWindow& mainWindow, SingleInstance* singleInstance)
    : window (mainWindow),
      instance (singleInstance)
{
    startTimer (intervalMs);
}

OutsideRequests::~OutsideRequests()
{
    stopTimer();
}

bool OutsideRequests::isProgramFree() const
{
    auto& main = window.getMainComponent();

    return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0
        && ! UserPrompts::isShowing()
        && ! main.getWorkspace().isRunningFlow()
        && ! main.isDragInProgress();
}

bool OutsideRequests::carryOutNext()
{
    if (! isProgramFree())
        return false;

    const auto quit = QuitSignals::getWaitingRequest();
    const auto files = instance != nullptr ? instance->getWaitingRequest() : ArrivalOrder::Number (0);

    // The lower number arrived first: a quit of 7 waits behind files of 5, while a quit of 7 with
    // no files waiting runs now.
    if (quit != 0 && (files == 0 || quit < files))
    {
        QuitSignals::takeRequest();
        window.closeButtonPressed();
        return true;
    }

    juce::StringArray paths;

    // With instance null, files stays 0, so the pointer is used only when a request waits.
    if (files == 0 || ! instance->takeNextRequest (paths))
        return false;

    window.getMainComponent().openFilesFromCommandLine (paths);
    window.toFront (true);
    return true;
}

void OutsideRequests::timerCallback()
{
    carryOutNext();
}
