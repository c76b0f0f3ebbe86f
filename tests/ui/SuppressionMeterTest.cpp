/*
 * Tests the suppression meter's state and its component. `SuppressionMeterState::update` takes a
 * level, the two range ends and a reset flag. From these it sets the lit LED count, the held peak,
 * the reset flag and the read-out text. Table cases check single updates. A sequence checks the
 * 90-update peak hold. The `MeterPicture` fixture renders the component with each skin image
 * replaced by a solid colour, so a probed pixel shows which image was drawn there. Clicks are sent
 * through `mouseDown` to check that the read-out clears the peak.
 */
#include "support/ImageProbes.h"
#include "support/SolidColourResources.h"
#include "support/TestMouseEvents.h"
#include "ui/controls/SuppressionMeterState.h"
#include "ui/controls/TarvolinSuppressionMeterComponent.h"

#include <gtest/gtest.h>
#include <limits>

namespace
{
TEST (SuppressionMeter, UpdateTable)
{
    // Each row is one update on a fresh state, with the LED count and read-out text it must
    // produce.
    struct Case
    {
        const char* name;
        float level;
        bool reset;
        int litLeds;
        const char* readOut;
    };

    // Non-finite levels must read "--" like silence, and must never leave a non-finite `peakValue`
    // behind.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto infinity = std::numeric_limits<float>::infinity();

    // With a 60 dB range, 0.5 reads 30dB and lights 20 of 41 LEDs, and levels above 1 clamp to the
    // full 41. A level of 0.4/60 is a 0.4 dB peak, so it reads "0dB" rather than "--": only a zero
    // or invalid peak gives dashes.
    const Case cases[] = {
        { "half",               0.5f,   false, 20, "30dB" },
        { "full",               1.0f,   false, 41, "60dB" },
        { "above full",         2.0f,   false, 41, "60dB" },
        { "silent",             0.0f,   false, 0,  "--" },
        { "not a number",       nan,    false, 0,  "--" },
        { "infinite",           infinity, false, 0, "--" },
        { "negative",           -0.5f,  false, 0,  "--" },
        { "a peak of 0.4 dB",   0.4f / 60.0f, false, 0, "0dB" },
        { "reset",              0.5f,   true,  0,  "--" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new state for each row, so one row's held peak cannot carry into the next.
        SuppressionMeterState state;
        state.update (c.level, 60.0f, 0.0f, c.reset);
        EXPECT_EQ (state.litLeds, c.litLeds);
        EXPECT_EQ (state.getReadOutText(), c.readOut);
        EXPECT_TRUE (std::isfinite (state.peakValue));
        // `resetShown` must follow the reset flag of the last update, whatever the level.
        EXPECT_EQ (state.resetShown, c.reset);
    }

    // Stopping playback sends both range ends 0: no peak at all.
    SuppressionMeterState stopped;
    stopped.update (0.0f, 0.0f, 0.0f, false);
    EXPECT_EQ (stopped.getReadOutText(), "--");
}

TEST (SuppressionMeter, PeakIsHeldFor90Updates)
{
    SuppressionMeterState state;
    // This first update counts as update 1 of the 90 during which the 30dB peak is held.
    state.update (0.5f, 60.0f, 0.0f, false);

    // Over updates 2 to 90 the read-out keeps the held 30dB, while `litLeds` follows the current
    // 0.1 level (4 LEDs, not the peak's 20).
    for (int update = 2; update <= 90; ++update)
    {
        state.update (0.1f, 60.0f, 0.0f, false);
        ASSERT_EQ (state.getReadOutText(), "30dB") << "update " << update;
        ASSERT_EQ (state.litLeds, 4);
    }

    state.update (0.1f, 60.0f, 0.0f, false);
    // 0.1 of a 60 dB range is 6 dB, so the hold has ended.
    EXPECT_EQ (state.getReadOutText(), "6dB") << "the 91st update takes the current value";

    // A larger candidate takes the peak at once.
    state.update (0.75f, 60.0f, 0.0f, false);
    // 0.75 of 60 is 45 dB, above the 6 dB peak, so it replaces the peak without waiting for the
    // hold.
    EXPECT_EQ (state.getReadOutText(), "45dB");
}

TEST (SuppressionMeter, LedStep)
{
    // The meter's full 347-pixel height with its first LED at 44 gives a 7-pixel step, the step
    // that `MeterPicture::led` assumes.
    EXPECT_EQ (getSuppressionMeterLedStep (347, 44), 7);
    // Up to 64 pixels high the step is 0; from 65 it becomes 1.
    EXPECT_EQ (getSuppressionMeterLedStep (64, 44), 0) << "less than top + 21 pixels";
    EXPECT_EQ (getSuppressionMeterLedStep (65, 44), 1);
}

//==============================================================================
struct MeterPicture : testing::Test
{
    // Each test builds a new meter at 58 x 347, the size given for the base image below.
    void SetUp() override
    {
        meter = std::make_unique<TarvolinSuppressionMeterComponent>();
        meter->setBounds (0, 0, 58, 347);
    }

    /** The colour in the middle of LED i (top 44, step 7, 44 wide in 55). */
    juce::Colour led (const juce::Image& image, int i) const
    {
        // x 27 is the column at the middle, and +2 is the middle row of the 5-pixel LED image.
        return image.getPixelAt (27, 44 + i * 7 + 2);
    }

    // Row 40 lies in the header, four pixels above the first LED at 44.
    juce::Colour header (const juce::Image& image) const   { return image.getPixelAt (27, 40); }

    static constexpr const char* folder = "./Resources/suppressionMeter/";

    juce::Colour colourOf (const char* name) const          { return resources.colourOf (juce::String (folder) + name); }

    // Each skin file is replaced by an image of one colour at the listed size, so a pixel's colour
    // names the file drawn there.
    SolidColourResources resources { {
        { juce::String (folder) + "suppressionMeterBase.png", 58, 347 },
        { juce::String (folder) + "suppressionIndincatorBase.png", 58, 36 },
        { juce::String (folder) + "suppressionMeterHeaderOn.png", 44, 8 },
        { juce::String (folder) + "suppressionMeterHeaderOff.png", 44, 8 },
        { juce::String (folder) + "suppressionMeterLedOn.png", 44, 5 },
        { juce::String (folder) + "suppressionMeterLedOff.png", 44, 5 },
    } };
    // These members are declared after `resources` and so are initialised after it; moving them
    // above it would read colours before they exist.
    const juce::Colour base = colourOf ("suppressionMeterBase.png"), headerOn = colourOf ("suppressionMeterHeaderOn.png"),
                       headerOff = colourOf ("suppressionMeterHeaderOff.png"), ledOn = colourOf ("suppressionMeterLedOn.png"),
                       ledOff = colourOf ("suppressionMeterLedOff.png");
    std::unique_ptr<TarvolinSuppressionMeterComponent> meter;
};

TEST_F (MeterPicture, LedsLightFromTheTopDown)
{
    // 0.5 lights LEDs 0 to 19, so LED 19 is the last lit one and LED 20 the first dark one.
    meter->setLevels (0.5f, 60.0f, 0.0f, false);
    auto image = ImageProbes::snapshot (*meter);

    EXPECT_EQ (header (image), headerOn);
    EXPECT_EQ (led (image, 0), ledOn);
    EXPECT_EQ (led (image, 19), ledOn);
    EXPECT_EQ (led (image, 20), ledOff);
    EXPECT_EQ (led (image, 40), ledOff);
    // The slot after the 41st LED (index 41) is the footer, drawn with the header-off image.
    EXPECT_EQ (image.getPixelAt (27, 44 + 41 * 7 + 2), headerOff) << "the footer";
    EXPECT_EQ (image.getPixelAt (1, 200), base) << "the base beside the LEDs";

    // Silence lights no LED, so the header turns dark as well.
    meter->setLevels (0.0f, 60.0f, 0.0f, false);
    image = ImageProbes::snapshot (*meter);
    EXPECT_EQ (header (image), headerOff) << "a dark header when no LED is lit";
    EXPECT_EQ (led (image, 0), ledOff);
}

TEST_F (MeterPicture, ClickOnTheReadOutClearsThePeak)
{
    meter->setLevels (0.5f, 60.0f, 0.0f, false);

    // y 100 is among the LEDs, outside the read-out area.
    meter->mouseDown (TestMouseEvents::make (*meter, { 20.0f, 100.0f }, TestMouseEvents::left()));
    EXPECT_EQ (meter->getState().getReadOutText(), "30dB") << "a click below the read-out does nothing";

    // y 35.4 falls inside the read-out, so this click clears the held peak and the lit LEDs.
    meter->mouseDown (TestMouseEvents::make (*meter, { 20.0f, 35.4f }, TestMouseEvents::left()));
    EXPECT_EQ (meter->getState().getReadOutText(), "--");
    EXPECT_EQ (meter->getState().litLeds, 0);
    EXPECT_EQ (meter->getState().holdCount, 1);

    // The next positive candidate becomes the peak at once.
    meter->setLevels (0.2f, 60.0f, 0.0f, false);
    // 0.2 of 60 is 12 dB. It becomes the peak although it is below the 30 dB that was cleared.
    EXPECT_EQ (meter->getState().getReadOutText(), "12dB");
}
}
