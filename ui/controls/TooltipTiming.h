#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    When the tooltip window shows, switches or hides a tip.

    The window feeds one Tick every 123 ms with what it sees (the time, the
    component under the mouse and its tooltip text, the desktop's click and
    wheel counters, the mouse position, the foreground flag) and carries out
    the action it gets back. A tip appears after the mouse has rested for the
    delay over a component with a tip; while one shows, or less than 500 ms
    after one was hidden, the next component's tip replaces it at once; a
    click, a wheel move or a component without tip hides it.

    A plain state machine: no component, timer or display. Components are only
    compared by address, never used.
*/
class TooltipTiming
{
public:
    static constexpr juce::uint32 defaultDelay = 1000;
    static constexpr juce::uint32 reshowPeriod = 500;
    static constexpr float fastMoveDistance = 12.0f;

    struct Tick
    {
        juce::uint32 now = 0;
        const void* component = nullptr;    // under the mouse; null when none or not a mouse
        juce::String componentTip;          // its tooltip text
        bool isForeground = true;
        bool isMouseButtonDown = false;
        bool isBlockedByModal = false;
        int clickCount = 0, wheelCount = 0;
        juce::Point<float> mousePosition;   // on the screen
        bool isWindowVisible = false;
    };

    struct Action
    {
        enum class Kind { none, show, hide };

        Kind kind = Kind::none;
        juce::String tip;   // for show
    };

    /** The tip a component offers, or empty when none may show now. */
    static juce::String getEffectiveTip (const Tick&);

    Action update (const Tick&);

    /** The window was hidden outside the timer (the mouse entered it, or it
        is being deleted). */
    void tipHidden()                                        { tipShowing = {}; }

    const juce::String& getTipShowing() const noexcept      { return tipShowing; }
    void setDelay (juce::uint32 milliseconds) noexcept      { delay = milliseconds; }

private:
    Action hide (const Tick&);
    Action show (const juce::String& tip);

    juce::uint32 delay = defaultDelay;
    juce::Point<float> lastMousePosition;
    int clickCount = 0, wheelCount = 0;
    juce::uint32 lastChangeTime = 0, lastHideTime = 0;
    const void* componentUnderMouse = nullptr;
    juce::String tipShowing, tipUnderMouse;
};

/** The top-left corner of a tip of this width centred below a component
    with these bounds (in its parent's coordinates; halves truncated). */
juce::Point<int> getTooltipPositionBelow (juce::Rectangle<int> componentBounds, int tipWidth);
