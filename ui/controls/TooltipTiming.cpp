/*
 * Decides, tick by tick, whether the tooltip window shows, switches or hides a tip. update first
 * reduces the tick to the tip that may show now. It then records whether the tip or component
 * changed, whether a click or wheel move happened and whether the mouse moved fast. From these it
 * returns an action, through hide and show, which keep tipShowing in step with what the window
 * displays.
 */
#include "TooltipTiming.h"

juce::String TooltipTiming::getEffectiveTip (const Tick& tick)
{
    if (tick.component == nullptr || ! tick.isForeground || tick.isMouseButtonDown || tick.isBlockedByModal)
        return {};

    return tick.componentTip;
}

TooltipTiming::Action TooltipTiming::update (const Tick& tick)
{
    const auto tip = getEffectiveTip (tick);

    // A new component counts as a change even when it carries the same text, so moving between two
    // buttons with one tip restarts the delay.
    const auto tipChanged = tip != tipUnderMouse || tick.component != componentUnderMouse;
    tipUnderMouse = tip;
    componentUnderMouse = tick.component;

    // A stored counter below the desktop's means a click or wheel move happened since the last
    // tick.
    const auto clicked = tick.clickCount > clickCount || tick.wheelCount > wheelCount;
    clickCount = tick.clickCount;
    wheelCount = tick.wheelCount;

    // A jump of more than 12 pixels between ticks also restarts the delay, so a tip waits until
    // the mouse has rested.
    const auto movedFast = tick.mousePosition.getDistanceFrom (lastMousePosition) > fastMoveDistance;
    lastMousePosition = tick.mousePosition;

    if (tipChanged || clicked || movedFast)
        lastChangeTime = tick.now;

    // Window hidden and the reshow period over, so the delay rule applies. Example: a tip hidden
    // at 2000 leaves this branch skipped at 2400, where tips switch at once. From 2500 on, a new
    // tip waits until now passes lastChangeTime + 1000.
    if (! tick.isWindowVisible && tick.now >= lastHideTime + reshowPeriod)
    {
        if (tip.isNotEmpty() && tip != tipShowing && tick.now > lastChangeTime + delay)
            return show (tip);

        return {};
    }

    // A tip shows, or one was hidden a moment ago: switch at once.
    if (tick.component == nullptr || clicked)
        return hide (tick);

    if (tip.isNotEmpty())
        return tipChanged ? show (tip) : Action {};

    return hide (tick);
}

TooltipTiming::Action TooltipTiming::hide (const Tick& tick)
{
    // Only a visible window is hidden, so lastHideTime moves only when a shown tip goes away.
    if (! tick.isWindowVisible)
        return {};

    lastHideTime = tick.now;
    tipShowing = {};
    return { Action::Kind::hide, {} };
}

TooltipTiming::Action TooltipTiming::show (const juce::String& tip)
{
    tipShowing = tip;
    return { Action::Kind::show, tip };
}

// Example: bounds at x 100, 50 wide, and a tip 30 wide give x 100 + 25 - 15 = 110, on the
// component's bottom edge.
juce::Point<int> getTooltipPositionBelow (juce::Rectangle<int> componentBounds, int tipWidth)
{
    return { componentBounds.getX() + componentBounds.getWidth() / 2 - tipWidth / 2, componentBounds.getBottom() };
}
