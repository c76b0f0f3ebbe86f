#pragma once

#include "ui/look/TarvolinLookAndFeel_WindowsMenuBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TarvolinMainComponent;
class UserPrompts;

/**
    The program's one document window: "tarvolin" in a native title bar with
    minimise and close buttons, the menu bar, and the main component below
    it; 1280 x 784 in all, centred, and never resized.

    Building it builds the main component (which opens the audio device and,
    on the first start, the settings dialog), shows the window and cleans the
    program's user folder of left-over working files; deleting it cleans
    again, removes the menu bar and then deletes the main component.

    Its close button closes every group first (each unsaved one asks) and
    then quits. While a modal window is up it only brings that window to the
    front: the window manager's close reaches the window even then, and
    closing groups under a running job or quitting its loop would lose work.

    Owner: the application. Threads: message thread only.
*/
class MainAppWindow : public juce::DocumentWindow
{
public:
    /** With prompts null the program asks through its real windows. */
    explicit MainAppWindow (UserPrompts* prompts = nullptr);
    ~MainAppWindow() override;

    void closeButtonPressed() override;

    TarvolinMainComponent& getMainComponent() const noexcept     { return *mainComponent; }

    static constexpr const char* title = "tarvolin";
    static constexpr int windowWidth = 1280, windowHeight = 784;

private:
    TarvolinLookAndFeel_WindowsMenuBar menuLook;
    TarvolinMainComponent* mainComponent = nullptr;     // owned as the content

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainAppWindow)
};
