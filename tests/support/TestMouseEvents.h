/*
 * Builds mouse events directly, so a test can call a component's mouse handlers without going
 * through a window peer. left, right and shiftLeft supply the button modifiers that tests commonly
 * need.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Mouse events made up for a component, as the framework would deliver them. */
namespace TestMouseEvents
{
    inline juce::MouseEvent make (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                                  int numClicks = 1, juce::Point<float> mouseDownPosition = {}, bool wasDragged = false)
    {
        /* One timestamp serves as both the event time and the mouse-down time. The event comes
           from the main mouse source, and the component is both the event component and the
           original component, so the position is in that component's coordinates.
           mouseDownPosition defaults to the origin. */
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &component, &component, now,
                                 mouseDownPosition, now, numClicks, wasDragged);
    }

    inline juce::ModifierKeys left()    { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }
    inline juce::ModifierKeys right()   { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }
    inline juce::ModifierKeys shiftLeft()
    {
        return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    }
}
