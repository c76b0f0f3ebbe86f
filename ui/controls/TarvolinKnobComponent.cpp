/*
 * Paints a slider entirely from bitmaps in one of three modes: a layered rotary knob, a horizontal
 * image slider or a vertical one. The constructor loads every knob role from a prefix chosen by
 * the dot count and focus flag, plus all slider images, whatever mode is set later. Paint picks
 * the mode from two flags. KnobGeometry supplies the fractions, angles, dot opacities, transforms
 * and slider layouts, and this code only draws them. Shift-click and double-click add reset and
 * typed-entry gestures on top of the framework slider.
 */
#include "TarvolinKnobComponent.h"

#include "TarvolinKnobTooltip.h"
#include "engine/files/ResourceFiles.h"

namespace
{
    using KnobGeometry::KnobImageRole;

    juce::Image loadImage (const juce::String& relativePath)
    {
        // An empty path gives an invalid image without any file lookup, so a role with no file
        // draws nothing.
        if (relativePath.isEmpty())
            return {};

        return juce::ImageCache::getFromFile (getResourceFile (relativePath));
    }

    /** The image over the whole component, from its whole size. */
    void drawStretched (juce::Graphics& g, const juce::Image& image, int width, int height)
    {
        g.drawImage (image, 0, 0, width, height, 0, 0, image.getWidth(), image.getHeight());
    }

    /** The image turned about its own centre, then scaled about the origin. */
    void drawTurned (juce::Graphics& g, const juce::Image& image, float angle, float scaleX, float scaleY)
    {
        // The rotation uses the image's own pixel centre, and the whole result is then scaled to
        // the component, so the turn stays centred at any component size.
        g.drawImageTransformed (image, juce::AffineTransform::rotation (angle, (float) image.getWidth() * 0.5f,
                                                                        (float) image.getHeight() * 0.5f)
                                          .scaled (scaleX, scaleY));
    }
}

TarvolinKnobComponent::TarvolinKnobComponent (float dots, TarvolinKnobTooltip* knobReadOut, bool focusKnob)
    : numDots (dots), isFocusKnob (focusKnob), readOut (knobReadOut)
{
    setWantsKeyboardFocus (false);

    const auto prefix = KnobGeometry::getImagePrefix (numDots, isFocusKnob);

    // Every role index from 0 to numKnobImageRoles - 1 is filled, so getKnobImage can index the
    // array by any role.
    for (int role = 0; role < KnobGeometry::numKnobImageRoles; ++role)
        knobImages[(size_t) role] = loadImage (KnobGeometry::getImagePath (prefix, (KnobImageRole) role));

    sliderPath = loadImage ("./Resources/slider/slider path.png");
    sliderPathVertical = loadImage ("./Resources/slider/slider path vertical.png");
    sliderThumb = loadImage ("./Resources/slider/slider knob.png");
    sliderFill = loadImage ("./Resources/slider/slider path fill.png");
}

TarvolinKnobComponent::~TarvolinKnobComponent() = default;

void TarvolinKnobComponent::setRotaryVerticalDrag()
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
}

void TarvolinKnobComponent::makeVerticalSlider()
{
    setSliderStyle (juce::Slider::LinearVertical);
    // This flag matters only while knob mode is off, because paint checks knob mode first.
    verticalSlider = true;
}

const juce::Image& TarvolinKnobComponent::getKnobImage (KnobImageRole role) const
{
    return knobImages[(size_t) role];
}

//==============================================================================
void TarvolinKnobComponent::mouseDown (const juce::MouseEvent& event)
{
    // A shift-click never reaches the slider, so it starts no drag. sendNotificationSync informs
    // listeners, such as the read-out, before the call returns.
    if (event.mods.isShiftDown())
    {
        // Disabled components still get mouse events: a disabled knob belongs
        // to an unprocessed track and must keep its value.
        if (isEnabled())
            setValue (resetValue, juce::sendNotificationSync);

        return;
    }

    juce::Slider::mouseDown (event);
}

void TarvolinKnobComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    // The read-out is shown at full alpha with its fade stopped, so the next fade step does not
    // begin hiding it. Its editor then opens with the current percentage as text.
    if (readOut == nullptr || ! isEnabled())
        return;

    readOut->setTextAlpha (255);
    readOut->setFading (false);
    readOut->setText (KnobGeometry::getPercentText (getValue(), getMaximum()), juce::dontSendNotification);
    readOut->setVisible (true);
    readOut->showEditor();
}

//==============================================================================
void TarvolinKnobComponent::paint (juce::Graphics& g)
{
    // Knob mode wins over the vertical flag; with neither flag set, the horizontal slider is
    // drawn.
    if (knobMode)
        paintKnob (g);
    else if (verticalSlider)
        paintVerticalSlider (g);
    else
        paintHorizontalSlider (g);
}

void TarvolinKnobComponent::paintKnob (juce::Graphics& g)
{
    const auto& base = getKnobImage (KnobImageRole::base);

    // The base image's size scales every layer; without it there is no knob to draw.
    if (base.getWidth() <= 0 || base.getHeight() <= 0)
        return;

    const auto width = getWidth(), height = getHeight();
    // These factors map the base image's pixels onto the component; for example, a 100-pixel base
    // in a 50-pixel component gives 0.5, applied to every turned layer and dot.
    const auto scaleX = (float) width / (float) base.getWidth();
    const auto scaleY = (float) height / (float) base.getHeight();
    const auto fraction = KnobGeometry::getKnobFraction (getValue(), getMaximum());
    const auto angle = KnobGeometry::getKnobAngle (fraction);
    const auto enabled = isEnabled();

    // Layers go back to front: base, turned mid gradient, fixed light detail and shadow, turned
    // top gradient, fixed top light, then the dots. The disabled base is drawn with the enabled
    // base's source size.
    g.drawImage (enabled ? base : getKnobImage (KnobImageRole::baseDisabled),
                 0, 0, width, height, 0, 0, base.getWidth(), base.getHeight());
    drawTurned (g, getKnobImage (KnobImageRole::midGradient), angle, scaleX, scaleY);
    drawStretched (g, getKnobImage (KnobImageRole::topLightDetail), width, height);
    drawStretched (g, getKnobImage (KnobImageRole::topShadow), width, height);

    // Turned about the enabled top gradient's centre, whichever image is drawn.
    const auto& topGradient = getKnobImage (KnobImageRole::topGradient);
    g.drawImageTransformed (enabled ? topGradient : getKnobImage (KnobImageRole::topGradientDisabled),
                            juce::AffineTransform::rotation (angle, (float) topGradient.getWidth() * 0.5f,
                                                             (float) topGradient.getHeight() * 0.5f)
                              .scaled (scaleX, scaleY));

    drawStretched (g, getKnobImage (KnobImageRole::topLight), width, height);

    const auto& dot = getKnobImage (KnobImageRole::dotOn);
    const auto ring = KnobGeometry::getDotRing (numDots, isFocusKnob);

    // The counter is compared as a float, so a fractional numDots such as 10.5 draws dots 0 to 10.
    for (int i = 0; (float) i < numDots; ++i)
    {
        const auto opacity = KnobGeometry::getDotOpacity (i, numDots, fraction);

        // A dot with no opacity is left out entirely.
        if (! opacity.has_value())
            continue;

        g.setOpacity (*opacity);
        g.drawImageTransformed (dot, KnobGeometry::getDotTransform (ring, i, numDots, scaleX, scaleY));
        // Opacity is restored after each dot, so later drawing is not dimmed.
        g.setOpacity (1.0f);
    }
}

void TarvolinKnobComponent::paintHorizontalSlider (juce::Graphics& g)
{
    const auto fraction = KnobGeometry::getSliderFraction (getValue(), getMinimum(), getMaximum());
    const auto layout = KnobGeometry::getHorizontalSliderLayout (getWidth(), getHeight(), sliderPath.getBounds(),
                                                                 sliderThumb.getBounds(), fraction);
    // Without a layout nothing is drawn, not even the path.
    if (! layout.has_value())
        return;

    g.drawImage (sliderPath, layout->path.getX(), layout->path.getY(), layout->path.getWidth(), layout->path.getHeight(),
                 0, 0, sliderPath.getWidth(), sliderPath.getHeight());

    if (showFill)
        g.drawImage (sliderFill, layout->fill.getX(), layout->fill.getY(), layout->fill.getWidth(), layout->fill.getHeight(),
                     layout->fillSource.getX(), layout->fillSource.getY(),
                     layout->fillSource.getWidth(), layout->fillSource.getHeight());

    g.drawImage (sliderThumb, layout->thumb.getX(), layout->thumb.getY(), layout->thumb.getWidth(), layout->thumb.getHeight(),
                 0, 0, sliderThumb.getWidth(), sliderThumb.getHeight());
}

void TarvolinKnobComponent::paintVerticalSlider (juce::Graphics& g)
{
    // The vertical slider has no fill step, so enableFill affects only the horizontal one.
    const auto fraction = KnobGeometry::getSliderFraction (getValue(), getMinimum(), getMaximum());
    const auto layout = KnobGeometry::getVerticalSliderLayout (getWidth(), getHeight(), sliderPathVertical.getBounds(),
                                                               sliderThumb.getBounds(), fraction);
    if (! layout.has_value())
        return;

    g.drawImage (sliderPathVertical, layout->path.getX(), layout->path.getY(), layout->path.getWidth(),
                 layout->path.getHeight(), 0, 0, sliderPathVertical.getWidth(), sliderPathVertical.getHeight());
    g.drawImage (sliderThumb, layout->thumb.getX(), layout->thumb.getY(), layout->thumb.getWidth(), layout->thumb.getHeight(),
                 0, 0, sliderThumb.getWidth(), sliderThumb.getHeight());
}
