#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    A user's hands and eyes on an X display, through xdotool (windows found
    by their titles, keys, typing, the mouse) and xwd (a window's pixels).
    Each call runs the tool once and waits for it; a tool that fails or does
    not answer in time counts as "nothing found" or "not done".

    Made and used on one thread.
*/
class DesktopDriver
{
public:
    /** display: ":N". Files it needs in between go into scratchFolder. */
    DesktopDriver (const juce::String& display, const juce::File& scratchFolder);

    using WindowId = juce::String;

    /** Shown windows whose title matches the regular expression, oldest first. */
    juce::StringArray findWindows (const juce::String& titlePattern);

    /** The window's title; empty when it has none or is gone. */
    juce::String getTitle (const WindowId& window);

    /** The titles of every shown window (empty for one without). */
    juce::StringArray listWindowTitles();

    /** Waits for a shown window of such a title, and a moment more: a window
        that has just appeared may not take keys yet. Empty after timeoutMs. */
    WindowId waitForWindow (const juce::String& titlePattern, int timeoutMs);

    /** Waits until no shown window has such a title. */
    bool waitUntilGone (const juce::String& titlePattern, int timeoutMs);

    /** Gives the window the keyboard focus and presses keys in xdotool's
        names ("ctrl+i", "Escape", "space"), one after another. */
    bool pressKeys (const WindowId& window, const juce::StringArray& keys);

    /** Presses the key again every few seconds until no shown window has
        such a title, as a user would whose first press went unheard. */
    bool pressUntilGone (const WindowId& window, const juce::String& key, const juce::String& titlePattern, int timeoutMs);

    /** Gives the window the keyboard focus and types the text. */
    bool typeText (const WindowId& window, const juce::String& text);

    /** A left click at a point of the window. */
    bool click (const WindowId& window, juce::Point<int> point);

    /** Presses the left button at a point of the window, moves by offset in
        small steps, and lets go. */
    bool drag (const WindowId& window, juce::Point<int> from, juce::Point<int> offset);

    /** The window's size, or an empty rectangle. */
    juce::Rectangle<int> getGeometry (const WindowId& window);

    /** The window's pixels, or an invalid image. */
    juce::Image takeScreenshot (const WindowId& window);

    /** Makes the X server ask every window to draw itself anew (xrefresh),
        as uncovering the whole screen would. */
    bool exposeEveryWindow();

    /** True once a window manager runs on the display. */
    bool hasWindowManager();

private:
    /** xdotool, and the focus for the window when it has not got it. */
    juce::StringArray startCommandOn (const WindowId& window);

    /** Runs a tool on the display; its output, and whether it ended with 0. */
    bool runTool (const juce::StringArray& command, juce::String* output = nullptr);

    juce::String display;
    juce::File scratchFolder;

    JUCE_DECLARE_NON_COPYABLE (DesktopDriver)
};
