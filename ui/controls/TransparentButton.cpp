/*
 * Builds a button with an empty label and a pointing-hand cursor.
 */
#include "TransparentButton.h"

TransparentButton::TransparentButton()
    : TextButton (juce::String())
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}
