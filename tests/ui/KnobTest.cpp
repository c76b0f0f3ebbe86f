/*
 * Tests the knob's drawing arithmetic in KnobGeometry: dot opacities, fractions, the dot ring,
 * image paths, slider layouts and percentage text. Most of these are checked as tables of cases.
 * It then tests TarvolinKnobComponent itself: shift-click reset, when a double-click may open the
 * read-out, and snapshots of the focus knob compared pixel by pixel. A last test uses a resource
 * set with no images and checks that the knob paints nothing. distance() gives the largest channel
 * difference between two colours and serves as the tolerance for every pixel comparison.
 */
#include "support/ImageProbes.h"
#include "support/PictureResources.h"
#include "support/SolidColourResources.h"
#include "support/TestMouseEvents.h"
#include "ui/controls/KnobGeometry.h"
#include "ui/controls/TarvolinKnobComponent.h"
#include "ui/controls/TarvolinKnobTooltip.h"
#include "engine/files/ResourceFiles.h"

#include <gtest/gtest.h>

namespace
{
using namespace KnobGeometry;

/** Largest per-channel difference between two colours. */
int distance (juce::Colour a, juce::Colour b)
{
    // Takes the largest absolute difference over red, green, blue and alpha. For example, (10, 20,
    // 30, 255) against (12, 25, 30, 250) gives 5.
    return juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()), std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()), std::abs ((int) a.getAlpha() - (int) b.getAlpha()));
}

//==============================================================================
TEST (KnobGeometry, DotOpacities)
{
    struct Case
    {
        const char* name;
        float fraction;
        int firstPartialDot;      // dots before it are full
        float partialOpacity;
        int firstDarkDot;         // it and the dots after it are not drawn
    };

    // With 39 dots, 0.5 gives dots 0 to 18 full, dot 19 at half and the rest undrawn. 1.0 gives
    // dots 0 to 37 full and dot 38 at 1.0. 0 gives dot 0 at opacity 0 and nothing else.
    const Case cases[] = {
        { "2.5 of 5",    0.5f, 19, 0.5f, 20 },
        { "the maximum", 1.0f, 38, 1.0f, 39 },   // the last dot is the boundary dot, fully covered
        { "0",           0.0f, 0,  0.0f, 1 },    // dot 0 at opacity 0: nothing lit
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        for (int i = 0; i < 39; ++i)
        {
            SCOPED_TRACE (i);
            const auto opacity = getDotOpacity (i, 39.0f, c.fraction);

            // Dots below firstPartialDot must be exactly 1. Dots from there up to firstDarkDot
            // must match partialOpacity. The rest must have no value.
            if (i < c.firstPartialDot)
                EXPECT_EQ (opacity, std::optional<float> (1.0f));
            else if (i < c.firstDarkDot)
                EXPECT_NEAR (opacity.value_or (-1.0f), c.partialOpacity, 1.0e-5f);
            else
                EXPECT_FALSE (opacity.has_value());
        }
    }

    // Every dot count the knobs use: no opacity above 1 at the top of the range.
    for (float numDots : { 23.0f, 39.0f })
        for (int i = 0; (float) i < numDots; ++i)
            EXPECT_LE (getDotOpacity (i, numDots, 1.0f).value_or (0.0f), 1.0f) << numDots << " dots, dot " << i;
}

TEST (KnobGeometry, AnglesAndFractions)
{
    EXPECT_FLOAT_EQ (getKnobAngle (0.0f), 3.9269876f);
    EXPECT_FLOAT_EQ (getKnobAngle (1.0f), 3.9269876f + 4.7123852f);

    EXPECT_FLOAT_EQ (getKnobFraction (2.5, 5.0), 0.5f);
    // A maximum of 0 and an empty range both yield 0 rather than dividing. A value of 1 in 0 to
    // 1.4 gives 1 / 1.4, about 0.714.
    EXPECT_EQ (getKnobFraction (0.3, 0.0), 0.0f) << "a maximum of 0 must not divide";
    EXPECT_DOUBLE_EQ (getSliderFraction (1.0, 0.0, 1.4), 1.0 / 1.4);
    EXPECT_EQ (getSliderFraction (1.0, 1.0, 1.0), 0.0) << "an empty range must not divide";

    // The first dot of the main ring sits a little before 270 degrees (7:30
    // on the screen once turned about the pivot), consecutive dots step / N apart.
    const auto ring = getDotRing (39.0f, true);
    // The same point is placed by the transforms of the first and last dots at scale 1. Screen y
    // grows downwards, so a larger y means lower on the knob.
    const auto first = juce::Point<float> (12.0f, 12.0f).transformedBy (getDotTransform (ring, 0, 39.0f, 1.0f, 1.0f));
    const auto last = juce::Point<float> (12.0f, 12.0f).transformedBy (getDotTransform (ring, 38, 39.0f, 1.0f, 1.0f));
    const juce::Point<float> centre (190.0f, 192.0f);
    EXPECT_NEAR (first.getDistanceFrom (centre), last.getDistanceFrom (centre), 0.01f) << "one ring";
    EXPECT_LT (first.x, centre.x);
    EXPECT_GT (first.y, centre.y) << "starts at the lower left";
    EXPECT_GT (last.x, centre.x);
    EXPECT_GT (last.y, centre.y) << "ends at the lower right";
}

TEST (KnobGeometry, ImageSetsAndRings)
{
    struct Case
    {
        float numDots;
        bool isFocusKnob;
        const char* prefix;
        const char* baseDisabled;
        float step;
    };

    // Each dot count and knob kind picks one image set. 0 dots matches none, giving an empty
    // prefix and an empty path, while its ring step is still 4.72.
    const Case cases[] = {
        { 39.0f, true,  "./Resources/mainKnob/main knob ",         "./Resources/mainKnob/main knob base disabled.png", 4.886f },
        { 23.0f, false, "./Resources/fineKnob/fine knob ",         "./Resources/fineKnob/fine knob base.png",          4.8f },
        { 25.0f, true,  "./Resources/plugin/focus/focus knob ",    "./Resources/plugin/focus/focus knob base.png",     4.804f },
        { 15.0f, true,  "./Resources/plugin/fine/fine knob ",      "./Resources/plugin/fine/fine knob base.png",       4.72f },
        { 0.0f,  false, "",                                        "",                                                 4.72f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.numDots);
        const auto prefix = getImagePrefix (c.numDots, c.isFocusKnob);
        EXPECT_EQ (prefix, c.prefix);
        EXPECT_EQ (getImagePath (prefix, KnobImageRole::baseDisabled), c.baseDisabled);
        EXPECT_FLOAT_EQ (getDotRing (c.numDots, c.isFocusKnob).step, c.step);
    }

    // An image path is the prefix followed by the role's file name.
    EXPECT_EQ (getImagePath ("./Resources/mainKnob/main knob ", KnobImageRole::topGradientDisabled),
               "./Resources/mainKnob/main knob top gradient disabled.png");
    EXPECT_EQ (getDotRing (25.0f, true).finalShift, juce::Point<float> (-9.0f, -7.0f));
}

TEST (KnobGeometry, SliderLayoutAtBothEnds)
{
    // The path image is 236 × 8 and the thumb 22 × 22. The slider is 26 high in the horizontal
    // cases.
    const juce::Rectangle<int> path (236, 8), thumb (22, 22);

    struct Case
    {
        const char* name;
        int width;
        double fraction;
        juce::Rectangle<int> fill, fillSource, thumb;
    };

    // At width 236 the minimum fill is 11 wide, half the 22-pixel thumb, and the maximum fill is
    // 236 - 11 = 225. At width 118 the path scale is 0.5, so the fill is 5.5, rounded to 6. The
    // thumb is 22 × 0.7 = 15.4, giving 15, and fillSource stays 11 in image units.
    const Case cases[] = {
        { "minimum: fill to half the thumb", 236, 0.0, { 0, 9, 11, 8 },  { 0, 0, 11, 8 },  { 0, 1, 22, 22 } },
        { "maximum",                         236, 1.0, { 0, 9, 225, 8 }, { 0, 0, 225, 8 }, { 212, 1, 22, 22 } },
        // Half the width scales the path by 0.5, the thumb by no less than 0.7.
        { "narrow: the thumb keeps 0.7",     118, 0.0, { 0, 9, 6, 8 },   { 0, 0, 11, 8 },  { -2, 4, 15, 15 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto layout = getHorizontalSliderLayout (c.width, 26, path, thumb, c.fraction);
        ASSERT_TRUE (layout.has_value());
        // The path is centred across the height: (26 - 8) / 2 = 9.
        EXPECT_EQ (layout->path, juce::Rectangle<int> (0, 9, c.width, 8));
        EXPECT_EQ (layout->fill, c.fill);
        EXPECT_EQ (layout->fillSource, c.fillSource);
        EXPECT_EQ (layout->thumb, c.thumb);
    }

    const juce::Rectangle<int> verticalPath (8, 125);
    const auto bottom = getVerticalSliderLayout (26, 125, verticalPath, thumb, 0.0);
    const auto top = getVerticalSliderLayout (26, 125, verticalPath, thumb, 1.0);
    ASSERT_TRUE (bottom.has_value() && top.has_value());
    EXPECT_EQ (bottom->path, juce::Rectangle<int> (9, 0, 8, 125));
    // In the vertical cases the thumb is centred at x (26 - 22) / 2 = 2. At the minimum it sits at
    // the bottom, at y 125 - 22 = 103.
    EXPECT_EQ (bottom->thumb, juce::Rectangle<int> (2, 103, 22, 22)) << "at the bottom at the minimum";
    EXPECT_EQ (top->thumb, juce::Rectangle<int> (2, 0, 22, 22));

    // Missing path images leave nothing to scale by.
    EXPECT_FALSE (getHorizontalSliderLayout (236, 26, {}, thumb, 0.5).has_value());
    EXPECT_FALSE (getVerticalSliderLayout (26, 125, {}, thumb, 0.5).has_value());
}

TEST (KnobGeometry, PercentText)
{
    struct Case
    {
        double value, maximum;
        const char* text;
    };

    // 0.4% rounds to 0 and 0.5% to 1. Values above the maximum show 100%, negative values show 0%,
    // and a maximum of 0 shows 0%.
    const Case cases[] = {
        { 5.0, 5.0, "100%" }, { 2.5, 5.0, "50%" }, { 0.004, 1.0, "0%" }, { 0.005, 1.0, "1%" },
        { 7.0, 5.0, "100%" }, { -1.0, 5.0, "0%" }, { 0.3, 0.0, "0%" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getPercentText (c.value, c.maximum), c.text) << c.value << " of " << c.maximum;
}

//==============================================================================
struct ValueChangeCounter : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider*) override    { ++count; }
    int count = 0;
};

TEST (KnobComponent, ShiftClickResetsOnlyAnEnabledKnob)
{
    // The focus knob has 39 dots. The level slider has none and a reset value of 1.0.
    TarvolinKnobComponent focusKnob (39.0f, nullptr, true), levelSlider (0.0f, nullptr, false);
    focusKnob.setRange (0.0, 5.0);
    levelSlider.setRange (0.0, 1.4);
    levelSlider.setResetValue (1.0f);

    struct Case
    {
        const char* name;
        TarvolinKnobComponent& knob;
        bool enabled;
        double expectedValue;
        int expectedNotifications;
    };

    // Each case first sets 0.7 of the maximum: 3.5 for the knob, 0.98 for the slider. A
    // shift-click then resets an enabled knob to its minimum, or a slider to its reset value, with
    // one notification. A disabled knob keeps 3.5 and notifies no one.
    const Case cases[] = {
        { "enabled knob: its minimum",       focusKnob,   true,  0.0, 1 },
        { "disabled knob keeps its value",   focusKnob,   false, 3.5, 0 },
        { "slider with a reset value",       levelSlider, true,  1.0, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.knob.setValue (0.7 * c.knob.getMaximum(), juce::dontSendNotification);
        c.knob.setEnabled (c.enabled);

        ValueChangeCounter counter;
        c.knob.addListener (&counter);
        c.knob.mouseDown (TestMouseEvents::make (c.knob, { 5.0f, 5.0f }, TestMouseEvents::shiftLeft()));
        c.knob.removeListener (&counter);

        EXPECT_NEAR (c.knob.getValue(), c.expectedValue, 1.0e-9);
        EXPECT_EQ (counter.count, c.expectedNotifications);
    }
}

TEST (KnobComponent, DoubleClickNeedsAnEnabledKnobWithReadOut)
{
    // (Opening the editor is covered with the read-out in a window.)
    TarvolinKnobTooltip readOut;
    readOut.setVisible (false);
    // Neither knob may open the read-out: one is disabled, and the other has no read-out to open.
    TarvolinKnobComponent disabledKnob (39.0f, &readOut, true), knobWithoutReadOut (23.0f, nullptr, false);
    disabledKnob.setEnabled (false);

    for (auto* k : { &disabledKnob, &knobWithoutReadOut })
    {
        k->setRange (0.0, 5.0);
        k->setValue (2.5, juce::dontSendNotification);
        k->mouseDoubleClick (TestMouseEvents::make (*k, { 5.0f, 5.0f }, TestMouseEvents::left(), 2));
    }

    EXPECT_FALSE (readOut.isVisible()) << "a disabled knob is not edited";
    EXPECT_FALSE (readOut.isBeingEdited());
}

//==============================================================================
// The focus knob as the main window places it, at 2.5 of 0..5.
struct FocusKnobPicture
{
    // The snapshot is taken in the constructor, so the image shows the given value and enabled
    // state.
    explicit FocusKnobPicture (double value, bool enabled = true)
    {
        knob.setRange (0.0, 5.0);
        knob.setKnobMode (true);
        knob.setRotaryVerticalDrag();
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setBounds (0, 0, 379, 380);
        knob.setValue (value, juce::dontSendNotification);
        knob.setEnabled (enabled);
        image = ImageProbes::snapshot (knob);
    }

    /** The centre of dot i on the knob. */
    juce::Point<int> getDotCentre (int dot, const juce::Image& dotImage) const
    {
        // The component's size divided by the base image's size converts dot positions from image
        // units to component pixels.
        const auto scaleX = 379.0f / (float) base.getWidth(), scaleY = 380.0f / (float) base.getHeight();
        const auto transform = getDotTransform (getDotRing (39.0f, true), dot, 39.0f, scaleX, scaleY);
        // The centre of the dot image, moved by that dot's transform, gives the pixel where the
        // dot is drawn.
        return dotImage.getBounds().toFloat().getCentre().transformedBy (transform).roundToInt();
    }

    TarvolinKnobComponent knob { 39.0f, nullptr, true };
    juce::Image base = juce::ImageCache::getFromFile (getResourceFile ("./Resources/mainKnob/main knob base.png"));
    juce::Image image;
};

TEST (KnobComponent, FocusKnobSnapshot)
{
    PictureResources resources;   // the images the build drew
    const auto dot = juce::ImageCache::getFromFile (getResourceFile ("./Resources/mainKnob/main knob dot on.png"));
    // Four pictures: empty, half, full, and half while disabled.
    const FocusKnobPicture dark (0.0), half (2.5), full (5.0), disabled (2.5, false);
    ASSERT_TRUE (half.base.isValid() && dot.isValid());

    const auto pixel = [&] (const FocusKnobPicture& picture, int dotIndex)
    {
        const auto centre = picture.getDotCentre (dotIndex, dot);
        return picture.image.getPixelAt (centre.x, centre.y);
    };

    // Dots 18 to 20 must differ by more than 60 between full and empty. This gives the later
    // tolerances of 2 and 3 something to tell apart.
    for (int i : { 18, 19, 20 })
    {
        SCOPED_TRACE (i);
        ASSERT_GT (distance (pixel (full, i), pixel (dark, i)), 60) << "a lit dot stands out";
    }

    // At half, dot 18 matches full, dot 19 matches the midpoint of empty and full, and dot 20
    // matches empty, as in the opacity case for 0.5.
    EXPECT_LE (distance (pixel (half, 18), pixel (full, 18)), 2) << "dot 18 lit";
    EXPECT_LE (distance (pixel (half, 19), pixel (dark, 19).interpolatedWith (pixel (full, 19), 0.5f)), 3)
        << "dot 19 at half opacity";
    EXPECT_LE (distance (pixel (half, 20), pixel (dark, 20)), 2) << "dot 20 dark";

    // Disabled: the dots still show the value, the knob itself is greyed.
    for (int i : { 0, 18, 19, 20, 38 })
        EXPECT_LE (distance (pixel (disabled, i), pixel (half, i)), 2) << "dot " << i;

    // Every second pixel in each direction is sampled, a quarter of the image. A pixel counts when
    // it differs by more than 8.
    const auto differingPixels = [] (const juce::Image& a, const juce::Image& b)
    {
        int count = 0;

        for (int y = 0; y < a.getHeight(); y += 2)
            for (int x = 0; x < a.getWidth(); x += 2)
                count += distance (a.getPixelAt (x, y), b.getPixelAt (x, y)) > 8 ? 1 : 0;

        return count;
    };

    EXPECT_GT (differingPixels (disabled.image, half.image), 500);

    // The pointer at 12 o'clock is dimmer on the disabled knob.
    const auto brightestOnTheVertical = [] (const juce::Image& image)
    {
        float brightest = 0.0f;

        for (int y = 60; y < 190; ++y)
            brightest = juce::jmax (brightest, image.getPixelAt (189, y).getBrightness());

        return brightest;
    };

    EXPECT_GT (brightestOnTheVertical (half.image), brightestOnTheVertical (disabled.image) + 0.15f);

    ImageProbes::writePicture (half.image, "focus knob at 2.5");
    ImageProbes::writePicture (disabled.image, "focus knob at 2.5, disabled");
}

TEST (KnobComponent, DrawsNothingWithoutItsImages)
{
    // An empty resource set, so the knob finds none of its images.
    SolidColourResources emptyResources ({});

    struct Case
    {
        const char* name;
        float numDots;
        bool knobMode;
        double maximum;
    };

    const Case cases[] = {
        { "knob with a missing base image", 39.0f, true,  5.0 },
        { "too few dots for any image set", 5.0f,  true,  5.0 },
        { "slider with missing images",     0.0f,  false, 1.4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TarvolinKnobComponent knob (c.numDots, nullptr, true);
        knob.setRange (0.0, c.maximum);
        knob.setKnobMode (c.knobMode);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setBounds (0, 0, 100, 100);
        knob.setValue (0.0, juce::dontSendNotification);

        const auto image = ImageProbes::snapshot (knob);
        // Every seventh pixel in each direction must be fully transparent.
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < image.getHeight(); y += 7)
            for (int x = 0; x < image.getWidth(); x += 7)
                ASSERT_EQ (pixels.getPixelColour (x, y).getAlpha(), 0) << x << ", " << y;
    }
}
}
