#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

/**
    A plain top-level window on the display for GUI tests: components placed
    in it are showing, can take the keyboard focus and get real mouse events
    through its peer. Tests that use it skip without a display.
*/
class TestWindow
{
public:
    TestWindow (int width, int height, juce::Point<int> screenPosition = { 50, 50 });
    ~TestWindow();

    juce::Component& getContent() noexcept          { return content; }
    juce::ComponentPeer* getPeer() const            { return content.getPeer(); }

    /** Runs the message loop until the condition holds or the time is up;
        returns the condition. */
    static bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds);

    /** Runs the message loop for a while. */
    static void pump (int milliseconds);

    /** A mouse event through the window's peer, as the display would send
        it: position in the window, the buttons held after the event. */
    void sendMouse (juce::Point<float> position, juce::ModifierKeys buttons);

private:
    struct Content : juce::Component
    {
        void paint (juce::Graphics& g) override    { g.fillAll (juce::Colours::black); }
    };

    Content content;
    juce::int64 eventTime = 0;
};
