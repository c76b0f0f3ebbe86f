#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The component that fills the main window and owns every control, the
    player and the workspace. Message thread only.
*/
class TarvolinMainComponent : public juce::Component
{
public:
    static constexpr int width = 1280;
    static constexpr int height = 784;

    TarvolinMainComponent();
    ~TarvolinMainComponent() override;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvolinMainComponent)
};
