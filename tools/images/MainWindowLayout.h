#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The main window's fixed bounds, for the generator: the background is drawn
    around them, and the mock-up of the window puts each picture there. They
    are the main component's layout (its component is 1280 x 760 below the
    24-pixel menu bar).

    Threads: any; the values are constant.
*/
namespace MainWindowLayout
{
    inline constexpr int width = 1280;
    inline constexpr int height = 760;

    inline const juce::Rectangle<int> waveViewer       { 70, 56, 1185, 144 };
    inline const juce::Rectangle<int> focusKnob        { 23, 223, 379, 380 };
    inline const juce::Rectangle<int> focusCaption     { 193, 600, 40, 10 };
    inline const juce::Rectangle<int> focusReadOut     { 193, 563, 40, 20 };
    inline const juce::Rectangle<int> fineReadOut      { 511, 563, 40, 20 };
    inline const juce::Rectangle<int> levelSlider      { 502, 680, 236, 26 };
    inline const juce::Rectangle<int> zoomSlider       { 26, 65, 26, 125 };
    inline const juce::Rectangle<int> fineKnob         { 403, 334, 256, 257 };
    inline const juce::Rectangle<int> fineCaption      { 502, 598, 64, 10 };
    inline const juce::Rectangle<int> meter            { 718, 243, 58, 347 };
    inline const juce::Rectangle<int> bypassButton     { 337, 586, 87, 32 };
    inline const juce::Rectangle<int> previousButton   { 32, 665, 102, 55 };
    inline const juce::Rectangle<int> nextButton       { 303, 665, 102, 55 };
    inline const juce::Rectangle<int> playButton       { 134, 665, 170, 55 };
    inline const juce::Rectangle<int> processButton    { 842, 665, 206, 55 };
    inline const juce::Rectangle<int> exportButton     { 1047, 665, 206, 55 };
    inline const juce::Rectangle<int> zoomInButton     { 33, 58, 11, 11 };
    inline const juce::Rectangle<int> zoomOutButton    { 33, 187, 11, 11 };
    inline const juce::Rectangle<int> clipButton       { 731, 673, 41, 41 };
    inline const juce::Rectangle<int> abButton         { 487, 277, 90, 30 };
    inline const juce::Rectangle<int> titleArea        { 562, 5, 160, 32 };     // an invisible button over the title opens About
    inline const juce::Rectangle<int> aboutArea        { 1109, 5, 150, 32 };    // and another one here
    inline const juce::Rectangle<int> selectFilesButton { 988, 441, 119, 29 };
    inline const juce::Rectangle<int> browserHeader    { 838, 231, 418, 28 };
    inline const juce::Rectangle<int> groupsTable      { 836, 259, 135, 371 };
    inline const juce::Rectangle<int> tracksTable      { 971, 259, 285, 371 };
    inline const juce::Rectangle<int> storeButton      { 1205, 0, 24, 24 };
    inline const juce::Rectangle<int> helpButton       { 1254, 0, 24, 24 };
    inline const juce::Rectangle<int> siteButton       { 0, 0, 124, 24 };
    inline const juce::Rectangle<int> logoStrip        { 0, 736, 1280, 24 };
}
