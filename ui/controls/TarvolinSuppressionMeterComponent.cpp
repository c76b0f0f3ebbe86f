/*
 * Draws the suppression meter from images: a background, the peak read-out with its glow, a
 * header, 41 LEDs spaced evenly below it and a closing header. All values come from a
 * SuppressionMeterState that setLevels updates and a click on the read-out clears; paint only
 * reads it. Images go through the image cache, and all except the background are drawn at natural
 * size.
 */
#include "TarvolinSuppressionMeterComponent.h"

#include "engine/files/ResourceFiles.h"

namespace
{
    constexpr juce::uint32 readOutTextColour = 0xFFBFEAFF;
    // Pixels left clear on the right of the header and LED rows.
    constexpr int ledRightMargin = 3;

    juce::Image loadImage (const char* relativePath)
    {
        return juce::ImageCache::getFromFile (getResourceFile (relativePath));
    }

    /** The image unscaled, centred in the rectangle. */
    void drawAtNaturalSize (juce::Graphics& g, const juce::Image& image, int x, int y, int width, int height)
    {
        g.drawImageWithin (image, x, y, width, height, juce::RectanglePlacement::doNotResize);
    }
}

TarvolinSuppressionMeterComponent::TarvolinSuppressionMeterComponent()
{
    // Opaque holds because paint fills the whole area with black first.
    setOpaque (true);
    setWantsKeyboardFocus (false);

    meterBase = loadImage ("./Resources/suppressionMeter/suppressionMeterBase.png");
    readOutBase = loadImage ("./Resources/suppressionMeter/suppressionIndincatorBase.png");
    readOutGlow = loadImage ("./Resources/suppressionMeter/suppressionIndincatorGlow.png");
    ledOn = loadImage ("./Resources/suppressionMeter/suppressionMeterLedOn.png");
    headerOn = loadImage ("./Resources/suppressionMeter/suppressionMeterHeaderOn.png");
    ledOff = loadImage ("./Resources/suppressionMeter/suppressionMeterLedOff.png");
    headerOff = loadImage ("./Resources/suppressionMeter/suppressionMeterHeaderOff.png");
}

TarvolinSuppressionMeterComponent::~TarvolinSuppressionMeterComponent() = default;

void TarvolinSuppressionMeterComponent::setLevels (float level, float rangeHigh, float rangeLow, bool reset)
{
    // The program's timer calls this 30 times a second even when nothing
    // plays: repaint only when the picture changes, so an idle meter costs
    // nothing.
    const auto before = state;
    state.update (level, rangeHigh, rangeLow, reset);

    // Only visible changes count: neither a peak change that rounds to the same dB text nor a
    // holdCount step triggers a repaint.
    if (state.litLeds != before.litLeds || state.resetShown != before.resetShown
         || state.getReadOutText() != before.getReadOutText())
        repaint();
}

void TarvolinSuppressionMeterComponent::mouseDown (const juce::MouseEvent& event)
{
    // The read-out sits at the top, from y 0 to its image height, so only clicks there clear the
    // peak; clicks on the LEDs do nothing.
    if (event.getPosition().y < readOutBase.getHeight())
    {
        state.clearFromReadOutClick();
        repaint();
    }
}

void TarvolinSuppressionMeterComponent::paint (juce::Graphics& g)
{
    const auto width = getWidth(), height = getHeight();
    const auto readOutHeight = readOutBase.getHeight();
    // LEDs start below the read-out and the header; for example, a 40-pixel read-out and a
    // 50-pixel header give top 90, and a 500-pixel meter then gets 10-pixel steps.
    const auto top = headerOn.getHeight() + readOutHeight;
    const auto step = getSuppressionMeterLedStep (height, top);

    g.fillAll (juce::Colour (0xFF000000));
    g.drawImage (meterBase, 0, 0, width, height, 0, 0, meterBase.getWidth(), meterBase.getHeight());

    drawAtNaturalSize (g, readOutBase, 0, 0, width, readOutHeight);
    g.setColour (juce::Colour (readOutTextColour));
    // The text stays on one line and may be squeezed horizontally to 70 per cent before it is
    // shortened.
    g.drawFittedText (state.getReadOutText(), 0, 0, width, readOutHeight, juce::Justification::centred, 1, 0.7f);
    drawAtNaturalSize (g, readOutGlow, 0, 0, width, readOutGlow.getHeight());

    // The header lights while any LED is lit.
    const auto& header = state.litLeds != 0 ? headerOn : headerOff;
    drawAtNaturalSize (g, header, 0, readOutHeight, width - ledRightMargin, header.getHeight());

    for (int i = 0; i < SuppressionMeterState::numLeds; ++i)
    {
        // LEDs light from the top: with litLeds 20, rows 0 to 19 are on.
        const auto& led = i < state.litLeds ? ledOn : ledOff;
        drawAtNaturalSize (g, led, 0, top + i * step, width - ledRightMargin, led.getHeight());
    }

    // The closing header always uses the off image and sits one step below the last LED.
    drawAtNaturalSize (g, headerOff, 0, top + step * SuppressionMeterState::numLeds,
                       width - ledRightMargin, headerOff.getHeight());
}
