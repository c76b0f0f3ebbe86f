#include "MainAppWindow.h"
#include "TarvolinMainComponent.h"

MainAppWindow::MainAppWindow()
    : DocumentWindow (juce::JUCEApplication::getInstance()->getApplicationName(),
                      juce::Colour (0xffd3d3d3),
                      DocumentWindow::minimiseButton | DocumentWindow::closeButton,
                      true)
{
    setOpaque (true);
    setWantsKeyboardFocus (false);

    mainComponent = new TarvolinMainComponent();
    setContentOwned (mainComponent, true);

    setUsingNativeTitleBar (true);
    centreWithSize (TarvolinMainComponent::width, TarvolinMainComponent::height);
    setVisible (true);
    setResizable (false, false);
}

MainAppWindow::~MainAppWindow()
{
    clearContentComponent();
}

void MainAppWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
