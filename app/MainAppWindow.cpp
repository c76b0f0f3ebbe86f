/*
 * Builds the document window around the main component, which is also the menu bar's model, and
 * takes it apart in the order those ties need.
 */
#include "app/MainAppWindow.h"

#include "app/TarvolinMainComponent.h"
#include "app/UserDataFolder.h"

MainAppWindow::MainAppWindow (UserPrompts* prompts)
    : DocumentWindow (title, juce::Colour (0xffd3d3d3), DocumentWindow::minimiseButton | DocumentWindow::closeButton,
                      true)
{
    setOpaque (true);
    setWantsKeyboardFocus (false);

    mainComponent = new TarvolinMainComponent (prompts);
    setContentOwned (mainComponent, true);
    setMenuBar (mainComponent);
    setUsingNativeTitleBar (true);

    // The framework's "native" alert windows on this platform are its own
    // alert windows calling themselves again: the program's skin draws them.

    setLookAndFeel (&menuLook);
    centreWithSize (windowWidth, windowHeight);
    setVisible (true);
    setResizable (false, false);

    // The window itself refuses focus, so keys go straight to the main component.
    mainComponent->grabKeyboardFocus();

    cleanUserDataFolder();
}

MainAppWindow::~MainAppWindow()
{
    cleanUserDataFolder();
    // The menu bar goes first because deleting the content deletes its model. The look and feel is
    // reset before the member it points to is destroyed.
    setMenuBar (nullptr);
    clearContentComponent();
    setLookAndFeel (nullptr);
}

void MainAppWindow::closeButtonPressed()
{
    if (auto* modal = juce::Component::getCurrentlyModalComponent())
    {
        modal->toFront (true);
        return;
    }

    mainComponent->requestQuit();
}
