#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TarvolinMainComponent;

/**
    The program's one document window: fixed size, minimise and close buttons,
    owning the main component as its content. Message thread only.
*/
class MainAppWindow : public juce::DocumentWindow
{
public:
    MainAppWindow();
    ~MainAppWindow() override;

    void closeButtonPressed() override;

private:
    TarvolinMainComponent* mainComponent = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainAppWindow)
};
