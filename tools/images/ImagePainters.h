#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <map>
#include <string>

/**
    The drawing of every picture, by the path the program loads it from. Each
    painter fills a transparent image of the inventory's size; the generator
    makes one table of them and draws the whole inventory from it.
*/
using ImagePainter = std::function<void (juce::Graphics&, int width, int height)>;
using PainterTable = std::map<std::string, ImagePainter, std::less<>>;

void addKnobPainters (PainterTable&);
void addSkinPainters (PainterTable&);
void addMeterPainters (PainterTable&);
void addBrowserPainters (PainterTable&);
void addMainWindowPainters (PainterTable&);

/** All painters of all pictures. */
PainterTable makeAllPainters();
