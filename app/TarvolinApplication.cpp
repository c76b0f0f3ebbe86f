#include "TarvolinApplication.h"
#include "MainAppWindow.h"

TarvolinApplication::TarvolinApplication() = default;
TarvolinApplication::~TarvolinApplication() = default;

void TarvolinApplication::initialise (const juce::String&)
{
    mainWindow = std::make_unique<MainAppWindow>();
}

void TarvolinApplication::shutdown()
{
    auto window = std::move (mainWindow);
    window.reset();
}

void TarvolinApplication::anotherInstanceStarted (const juce::String&)
{
}

void TarvolinApplication::systemRequestedQuit()
{
    quit();
}
