#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <string>

/**
    Pictures for people to judge the images by: contact sheets with every
    image on a dark and on a black ground, the knobs, meter and lists composed
    the way their controls draw them, and mock-ups of the main window with
    every picture at its bounds.

    Threads: any; the images are only read.
*/
using DrawnImages = std::map<std::string, juce::Image, std::less<>>;

/** Writes the sheets as PNG files into the folder; false when one could not be written. */
bool writeImageSheets (const juce::File& folder, const DrawnImages& images);

/** The main window with every picture at its bounds and a group open, as the
    user's guides show it. */
juce::Image makeMainWindowPicture (const DrawnImages& images);
