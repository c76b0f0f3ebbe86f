/*
 * Checks TarvolinWaveViewer against a real Group and juce::AudioTransportSource, using tracks that
 * hold only overview points and no audio. The fixture connects a zoom slider to the viewer, builds
 * groups through showGroup, and calls the viewer's mouse handlers directly with synthetic events.
 * Results are read back as the copied overviews, the loop in both viewer and group, the time
 * marker, the transport position, the zoom offset and span, and painted pixels. The viewer hears
 * the group through change broadcasts and must clear itself when the group has no usable track or
 * is gone. Only the last test needs a display.
 */
#include "engine/model/Group.h"
#include "support/TemporaryFolder.h"
#include "support/ImageProbes.h"
#include "support/ModalHelpers.h"
#include "support/TestMouseEvents.h"
#include "support/TestWindow.h"
#include "ui/waveform/TarvolinWaveViewer.h"

#include <gtest/gtest.h>
#include <functional>

namespace
{
using TestMouseEvents::left;
using TestMouseEvents::right;

// At full zoom one pixel is 10 ms of the ten-second track, 441 samples, so x 304 is 3.04 s.
constexpr int viewWidth = 1000, viewHeight = 144;
constexpr double rate = 44100.0;
constexpr juce::int64 tenSeconds = 441000;

// The transparent background leaves every pixel outside the bars with alpha 0.
const juce::Colour processedColour (0xffdae8ec), backgroundColour (0x00000000), unprocessedColour (0xff4fc6f1);

using PointFunction = std::function<float (int)>;

/** A track that has only what the viewer reads: length, rate, peak and overviews. */
std::unique_ptr<Track> makeOverviewTrack (juce::int64 length, PointFunction overview,
                                          PointFunction processedOverview = {}, float peak = 1.0f)
{
    // Only the fields the viewer reads are set. processed is 1 only when a processed overview is
    // given, and peak is what the viewer later reports as its divisor.
    TrackRecord record;
    record.length = length;
    record.sampleRate = rate;
    record.bitsPerSample = 24;
    record.numSourceChannels = 1;
    record.overviewStep = (std::uint32_t) (length / Track::overviewSize);
    record.processed = processedOverview ? 1 : 0;
    record.peak = peak;

    auto track = std::make_unique<Track> ("/drums/kick.wav", record, juce::StringPairArray());
    track->setImported (true);
    // The buffers must exist before the loop writes Track::overviewSize points into each one.
    track->allocateOverviewBuffers();

    for (int i = 0; i < Track::overviewSize; ++i)
    {
        track->getOverview()[i] = overview (i);

        if (processedOverview)
            track->getProcessedOverview()[i] = processedOverview (i);
    }

    return track;
}

PointFunction constant (float value)    { return [value] (int) { return value; }; }

struct WaveViewerTest : testing::Test
{
    void SetUp() override
    {
        // In the tests below the viewer's span is 1 minus the slider value (0.5 gives 0.5, 0.75
        // gives 0.25), so this range allows spans down to 0.1.
        zoomSlider.setRange (0.0, 0.9);
        zoomSlider.addListener (&viewer);
        viewer.setBounds (0, 0, viewWidth, viewHeight);
    }

    void TearDown() override
    {
        // The transport lets go of the group before the members are destroyed. group, declared
        // last, is destroyed first.
        transport.setSource (nullptr);
        zoomSlider.removeListener (&viewer);
    }

    /** A new group of tracks of these lengths (the first selected), played
        by the transport, shown by the viewer. */
    Group& showGroup (std::vector<std::unique_ptr<Track>> tracks)
    {
        // The old group, which make_unique below destroys, must no longer be the transport's
        // source.
        transport.setSource (nullptr);
        group = std::make_unique<Group> ("", thread, &transport, nullptr, temp.getFolder());

        for (auto& track : tracks)
            group->insertTrack (std::move (track), DrumType::kick, 1);

        group->addChangeListener (&viewer);
        // Played at the track's rate of 44100, so a seek to x 304 reads back as 3.04 s.
        transport.setSource (group.get(), 0, nullptr, rate);
        transport.prepareToPlay (512, rate);
        viewer.refreshFromSelectedTrack (group.get());
        return *group;
    }

    Group& showTenSeconds (PointFunction overview = constant (0.5f))
    {
        std::vector<std::unique_ptr<Track>> tracks;
        tracks.push_back (makeOverviewTrack (tenSeconds, overview));
        return showGroup (std::move (tracks));
    }

    void press (int x, juce::ModifierKeys buttons)
    {
        viewer.mouseDown (TestMouseEvents::make (viewer, { (float) x, 50.0f }, buttons));
    }

    void drag (int x, juce::ModifierKeys buttons)
    {
        viewer.mouseDrag (TestMouseEvents::make (viewer, { (float) x, 50.0f }, buttons, 1, {}, true));
    }

    void release (int x, juce::ModifierKeys buttons)
    {
        viewer.mouseUp (TestMouseEvents::make (viewer, { (float) x, 50.0f }, buttons));
    }

    // A press, a drag to the integer midpoint, a drag to the end and a release, in the order a
    // real drag sends them.
    void leftDrag (int from, int to)
    {
        press (from, left());
        drag ((from + to) / 2, left());
        drag (to, left());
        release (to, left());
    }

    void click (int x)
    {
        press (x, left());
        release (x, left());
    }

    juce::Range<juce::int64> groupLoop() const    { return { group->getLoopStart(), group->getLoopEnd() }; }
    juce::Range<juce::int64> viewerLoop() const   { return { viewer.getLoopStart(), viewer.getLoopEnd() }; }

    // Runs the message loop for 30 ms, so updates that the viewer, the slider or the buttons post
    // asynchronously arrive before the checks.
    static void pumpMessages()                     { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }

    TemporaryFolder temp;
    juce::TimeSliceThread thread { "viewer test read-ahead" };
    juce::AudioTransportSource transport;
    juce::Slider zoomSlider;
    // The viewer holds references to transport and zoomSlider, so both are declared above it and
    // constructed before it.
    TarvolinWaveViewer viewer { transport, zoomSlider, processedColour, backgroundColour, unprocessedColour };
    std::unique_ptr<Group> group;
};

//==============================================================================
TEST_F (WaveViewerTest, RefreshTakesOverTheSelectedTrack)
{
    std::vector<std::unique_ptr<Track>> tracks;
    // A ramp of i / 16384 with a peak of 0.25, then a half-length track with the default peak of
    // 1.
    tracks.push_back (makeOverviewTrack (tenSeconds, [] (int i) { return (float) i / 16384.0f; }, {}, 0.25f));
    tracks.push_back (makeOverviewTrack (tenSeconds / 2, constant (0.5f)));
    auto& shown = showGroup (std::move (tracks));

    EXPECT_EQ (viewer.getGroup(), &shown);
    // The full-length mapping puts source point 101 at index 100 and leaves the last point at 0.
    EXPECT_FLOAT_EQ (viewer.getUnprocessedOverview()[100], 101.0f / 16384.0f) << "shifted by one";
    EXPECT_EQ (viewer.getUnprocessedOverview()[16383], 0.0f);
    EXPECT_DOUBLE_EQ (viewer.getDivisor(), 0.25);
    EXPECT_EQ (viewerLoop(), juce::Range<juce::int64> (0, tenSeconds));

    // The half-length track fills the left half.
    shown.updatePlaybackTrack (1);
    viewer.refreshFromSelectedTrack (&shown);
    EXPECT_EQ (viewer.getUnprocessedOverview()[8000], 0.5f);
    EXPECT_EQ (viewer.getUnprocessedOverview()[8300], 0.0f);
    EXPECT_DOUBLE_EQ (viewer.getDivisor(), 1.0);
}

TEST_F (WaveViewerTest, ClearedViewIgnoresTheMouse)
{
    struct Case
    {
        const char* name;
        std::function<Group* (WaveViewerTest&)> makeGroup;
    };

    const Case cases[] = {
        { "no group", [] (WaveViewerTest&) -> Group* { return nullptr; } },
        { "a group without tracks", [] (WaveViewerTest& t) -> Group* { return &t.showGroup ({}); } },
        { "a track without length", [] (WaveViewerTest& t) -> Group* {
              std::vector<std::unique_ptr<Track>> tracks;
              tracks.push_back (makeOverviewTrack (0, constant (0.5f)));
              return &t.showGroup (std::move (tracks)); } },
        { "a removed track", [] (WaveViewerTest& t) -> Group* {
              auto& g = t.showTenSeconds();
              g.removeTrack (0);
              return &g; } },
        { "a deleted group", [] (WaveViewerTest& t) -> Group* {
              t.showTenSeconds();
              t.transport.setSource (nullptr);
              t.group.reset();
              return nullptr; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from a shown track and a click at 300, so there is a marker and a loop
        // to clear.
        showTenSeconds (constant (0.5f));
        click (300);
        auto* g = c.makeGroup (*this);

        // The deleted group gets no refresh, yet getGroup must still report null.
        if (c.name != juce::String ("a deleted group"))
            viewer.refreshFromSelectedTrack (g);

        EXPECT_EQ (viewer.getGroup(), nullptr);
        // Without a group both conversions give 0.
        EXPECT_EQ (viewer.sampleToX (1000), 0);
        EXPECT_EQ (viewer.xToSeconds (500), 0.0f);

        // A deleted group leaves the picture until the next refresh; a
        // refresh without a track clears it.
        if (c.name != juce::String ("a deleted group"))
        {
            EXPECT_EQ (viewer.getUnprocessedOverview()[500], 0.0f);
            EXPECT_TRUE (viewer.getLoopHighlightArea().isEmpty());
            EXPECT_EQ (viewer.getTimeMarker().getX(), 0);
        }

        // Every button pressed afterwards must leave the viewer without a group, and the snapshot
        // paints it in that state.
        leftDrag (100, 400);
        click (200);
        press (300, right());
        release (300, right());
        EXPECT_EQ (viewer.getGroup(), nullptr);
        ImageProbes::snapshot (viewer);
    }
}

//==============================================================================
TEST_F (WaveViewerTest, PaintDrawsMagnitudesAndNormalises)
{
    std::vector<std::unique_ptr<Track>> tracks;
    tracks.push_back (makeOverviewTrack (tenSeconds, [] (int i) { return i % 2 == 0 ? 0.5f : -0.5f; },
                                         constant (0.25f), 0.5f));
    auto& shown = showGroup (std::move (tracks));

    // The view is 144 high, so the bars centre on y 72. The unprocessed ±0.5 reaches about 36
    // either side and covers y 40 and 60. The processed 0.25 reaches about half that, covering y
    // 60 but not 40. Normalising by the peak of 0.5 doubles both, so y 5 and y 40 are then
    // covered.
    const auto colourAt = [this] (int y) { return ImageProbes::snapshot (viewer).getPixelAt (500, y); };

    // Not analysed: the processed waveform is not drawn yet.
    EXPECT_EQ (colourAt (40), unprocessedColour) << "at half height, negative points included";
    EXPECT_EQ (colourAt (60), unprocessedColour);
    EXPECT_EQ (colourAt (20).getAlpha(), 0) << "above the bar";

    // The refresh after setAnalysed is what makes the viewer pick up the analysed state.
    shown.setAnalysed (true);
    viewer.refreshFromSelectedTrack (&shown);
    EXPECT_EQ (colourAt (60), processedColour) << "the processed waveform over the unprocessed one";
    EXPECT_EQ (colourAt (40), unprocessedColour);

    viewer.getNormaliseButton().triggerClick();
    // triggerClick is delivered asynchronously, so the messages are pumped before the checks.
    pumpMessages();
    EXPECT_TRUE (viewer.isNormalising());
    EXPECT_TRUE (viewer.getNormaliseButton().getToggleState());
    EXPECT_EQ (colourAt (5), unprocessedColour) << "a peak of 0.5 doubles the height";
    EXPECT_EQ (colourAt (40), processedColour);
}

// Painting with a 2-pixel clip must give the same pixels as a full paint at the left edge, inside
// the view and at the right edge (998 and 999). This is checked both at full zoom and at a span of
// 0.1.
TEST_F (WaveViewerTest, StripRepaintMatchesTheFullPaint)
{
    auto& shown = showTenSeconds ([] (int i) { return std::sin ((float) i * 0.01f) * (float) (i % 13) / 13.0f; });
    shown.setAnalysed (true);
    viewer.refreshFromSelectedTrack (&shown);

    for (auto zoom : { 0.0, 0.9 })
    {
        SCOPED_TRACE (zoom);
        zoomSlider.setValue (zoom, juce::sendNotificationSync);
        pumpMessages();

        juce::Image full (juce::Image::ARGB, viewWidth, viewHeight, true);
        {
            juce::Graphics g (full);
            viewer.paint (g);
        }

        for (int stripX : { 0, 417, 998 })
        {
            juce::Image strip (juce::Image::ARGB, viewWidth, viewHeight, true);
            {
                juce::Graphics g (strip);
                g.reduceClipRegion (stripX, 0, 2, viewHeight);
                viewer.paint (g);
            }

            for (int x = stripX; x < stripX + 2; ++x)
                for (int y = 0; y < viewHeight; ++y)
                    ASSERT_EQ (strip.getPixelAt (x, y), full.getPixelAt (x, y)) << x << ", " << y;
        }
    }
}

//==============================================================================
TEST_F (WaveViewerTest, LeftButtonClicksAndRanges)
{
    showTenSeconds();

    // 4 pixels are a click: the loop is cleared and playback seeks.
    leftDrag (300, 304);
    EXPECT_EQ (groupLoop(), juce::Range<juce::int64> (0, tenSeconds));
    EXPECT_EQ (viewer.getTimeMarker().getX(), 304);
    // x 304 of 1000 pixels over 10 s is 3.04 s.
    EXPECT_NEAR (transport.getCurrentPosition(), 3.04, 0.001);
    EXPECT_TRUE (viewer.getLoopHighlightArea().isEmpty());

    // 5 pixels select a range; the cursor outside it jumps to its start.
    leftDrag (310, 315);
    EXPECT_EQ (groupLoop(), juce::Range<juce::int64> (viewer.xToSample (310), viewer.xToSample (315)));
    EXPECT_EQ (viewer.getTimeMarker().getX(), 310);
    // The cursor at 304 lay outside 310 to 315, so it moved to the range's start, 3.1 s.
    EXPECT_NEAR (transport.getCurrentPosition(), 3.1, 0.001);
    EXPECT_EQ (viewer.getLoopHighlightArea(), juce::Rectangle<float> (310.0f, 0.0f, 5.0f, 144.0f));

    // A range around the cursor leaves playback where it is.
    click (400);
    // The drag runs right to left, and the loop still runs from the smaller x. The cursor at 400
    // lies inside it, so playback stays at 4.0 s.
    leftDrag (500, 300);
    EXPECT_EQ (groupLoop(), juce::Range<juce::int64> (viewer.xToSample (300), viewer.xToSample (500)));
    EXPECT_EQ (viewer.getTimeMarker().getX(), 400);
    EXPECT_NEAR (transport.getCurrentPosition(), 4.0, 0.001);

    // A range that covers the whole group shows no highlight.
    leftDrag (0, viewWidth);
    EXPECT_EQ (groupLoop(), juce::Range<juce::int64> (0, tenSeconds));
    EXPECT_TRUE (viewer.getLoopHighlightArea().isEmpty());

    // While the mouse moves, playback loops the whole group.
    leftDrag (300, 500);
    // The new press drops the 300 to 500 range at once, and the highlight follows the drag from
    // 600 to 700.
    press (600, left());
    drag (700, left());
    EXPECT_EQ (groupLoop(), juce::Range<juce::int64> (0, tenSeconds));
    EXPECT_EQ (viewer.getLoopHighlightArea(), juce::Rectangle<float> (600.0f, 0.0f, 100.0f, 144.0f));
    release (700, left());
}

TEST_F (WaveViewerTest, RightButtonMovesTheNearerEnd)
{
    showTenSeconds();

    struct Case
    {
        const char* name;
        juce::Range<juce::int64> loop;
        std::vector<int> dragTo;     // right-button moves after pressing at pressX
        int pressX;
        std::function<juce::Range<juce::int64> (const TarvolinWaveViewer&)> expected;
    };

    // The loop 88200 to 264600 is 2 s to 6 s, x 200 to 600, with its midpoint at 400. 550 is
    // nearer the end, and 400 counts for the start. In the last two cases 1000 and 1100 samples
    // are 2.27 and 2.49 pixels at 441 samples a pixel.
    const Case cases[] = {
        { "the end when nearer", { 88200, 264600 }, {}, 550,
          [] (const TarvolinWaveViewer& v) { return juce::Range<juce::int64> (88200, v.xToSample (550)); } },
        { "the start at the midpoint", { 88200, 264600 }, {}, 400,
          [] (const TarvolinWaveViewer& v) { return juce::Range<juce::int64> (v.xToSample (400), 264600); } },
        { "the start when dragged below it", { 88200, 264600 }, { 150, 100 }, 190,
          [] (const TarvolinWaveViewer& v) { return juce::Range<juce::int64> (v.xToSample (100), 264600); } },
        // Ends within one pixel: the nearer-end rule moves the start past the
        // end, and the ends trade places.
        { "a click past the other end", { 1000, 1100 }, {}, 3,
          [] (const TarvolinWaveViewer& v) { return juce::Range<juce::int64> (1100, v.xToSample (3)); } },
        { "a move past the other end", { 1000, 1100 }, { 3 }, 2,
          [] (const TarvolinWaveViewer& v) { return juce::Range<juce::int64> (1100, v.xToSample (3)); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The loop is first opened to the whole group, so each case sets its ends from a known
        // loop, whatever the previous case left.
        group->setLoopStart (0);
        group->setLoopEnd (tenSeconds);
        group->setLoopStart (c.loop.getStart());
        group->setLoopEnd (c.loop.getEnd());
        // The refresh makes the viewer take over the loop just set.
        viewer.refreshFromSelectedTrack (group.get());
        ASSERT_EQ (viewerLoop(), c.loop);

        press (c.pressX, right());

        for (auto x : c.dragTo)
            drag (x, right());

        release (c.dragTo.empty() ? c.pressX : c.dragTo.back(), right());

        const auto expected = c.expected (viewer);
        EXPECT_EQ (viewerLoop(), expected);
        // The viewer writes the moved end back to the group, so both report the same loop.
        EXPECT_EQ (groupLoop(), expected);
    }
}

//==============================================================================
TEST_F (WaveViewerTest, ZoomKeepsTheStoppedCursorOrTheCentre)
{
    showTenSeconds();
    // The click puts the cursor at 3 s, 0.3 of the track, which the stopped view keeps in place
    // while zooming. The offset becomes 0.3 - 0.3 × 0.5 = 0.15, and the cursor stays at (0.3 -
    // 0.15) / 0.5 × 1000 = 300.
    click (300);

    zoomSlider.setValue (0.5, juce::sendNotificationSync);
    pumpMessages();
    EXPECT_DOUBLE_EQ (viewer.getSpan(), 0.5);
    EXPECT_NEAR (viewer.getOffset(), 0.15, 1.0e-9);
    EXPECT_EQ (viewer.getTimeMarker().getX(), 300) << "stopped: the cursor keeps its place";

    zoomSlider.setValue (0.0, juce::sendNotificationSync);
    pumpMessages();
    EXPECT_NEAR (viewer.getOffset(), 0.0, 1.0e-9);

    transport.start();
    zoomSlider.setValue (0.5, juce::sendNotificationSync);
    pumpMessages();
    // While playing, the zoom keeps the centre instead: 0.5 - 0.5 / 2 = 0.25.
    EXPECT_NEAR (viewer.getOffset(), 0.25, 1.0e-9) << "playing: about the centre";

    // Zooming out at the right end never runs past the end.
    transport.stop();
    // An offset of 0.5 and a size of 0.5 show the second half. Zooming out to a span of 0.8 must
    // then start at 0.2, not at 0.5.
    viewer.getScrollBar().setCurrentRange (0.5, 0.5, juce::sendNotificationSync);
    ASSERT_NEAR (viewer.getOffset(), 0.5, 1.0e-9);
    zoomSlider.setValue (0.2, juce::sendNotificationSync);
    pumpMessages();
    EXPECT_NEAR (viewer.getOffset() + viewer.getSpan(), 1.0, 1.0e-9);
}

TEST_F (WaveViewerTest, WheelZoomsAndScrolls)
{
    showTenSeconds();
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;
    viewer.mouseWheelMove (TestMouseEvents::make (viewer, { 10.0f, 10.0f }, {}), wheel);
    pumpMessages();
    // A wheel step of 0.5 from zoom 0 moves the slider to 0.45, and the span follows as 1 - 0.45.
    EXPECT_NEAR (zoomSlider.getValue(), 0.45, 1.0e-6);
    EXPECT_NEAR (viewer.getSpan(), 0.55, 1.0e-6);

    wheel.deltaY = 0.0f;
    wheel.deltaX = 0.1f;
    const auto before = viewer.getOffset();
    viewer.mouseWheelMove (TestMouseEvents::make (viewer, { 10.0f, 10.0f }, {}), wheel);
    pumpMessages();
    // A horizontal step of 0.1 scrolls the offset by the same fraction of the track.
    EXPECT_NEAR (viewer.getOffset(), before + 0.1, 1.0e-6);
}

TEST_F (WaveViewerTest, PlayingViewPagesWhenTheCursorLeavesIt)
{
    showTenSeconds();
    zoomSlider.setValue (0.75, juce::sendNotificationSync);   // 2.5 s from the start
    pumpMessages();
    ASSERT_NEAR (viewer.getOffset(), 0.0, 1.0e-9);

    // 4 s lies outside the view, which covers 0 to 2.5 s.
    transport.setPosition (4.0);
    viewer.updatePlayCursor();
    pumpMessages();
    EXPECT_NEAR (viewer.getOffset(), 0.0, 1.0e-9) << "stopped: no paging";

    transport.start();
    viewer.updatePlayCursor();
    pumpMessages();
    // While playing, the view pages so that it starts at the cursor, 4 s of 10 s, and the cursor
    // sits at x 0.
    EXPECT_NEAR (viewer.getOffset(), 0.4, 1.0e-6);
    EXPECT_EQ (viewer.getTimeMarker().getX(), 0) << "the cursor at the left edge";
    transport.stop();
}

TEST_F (WaveViewerTest, FollowsOnlyTheGroupItShows)
{
    auto& shown = showTenSeconds();

    // This group has no transport and a track twice as long and louder, so any takeover by the
    // viewer would show in the overview.
    Group other ("", thread, nullptr, nullptr, temp.getFolder());
    other.insertTrack (makeOverviewTrack (tenSeconds * 2, constant (0.9f)), DrumType::snare, 1);
    other.addChangeListener (&viewer);

    other.sendSynchronousChangeMessage();
    EXPECT_EQ (viewer.getGroup(), &shown) << "another group's broadcast is ignored";
    EXPECT_EQ (viewer.getUnprocessedOverview()[500], 0.5f);

    shown.setLoopStart (1000);
    shown.setLoopEnd (2000);
    shown.sendSynchronousChangeMessage();
    EXPECT_EQ (viewerLoop(), juce::Range<juce::int64> (1000, 2000)) << "its own broadcast refreshes";

    // other is a local that is destroyed at the end of the test, so it stops reporting to the
    // viewer first.
    other.removeChangeListener (&viewer);
}

//==============================================================================
TEST_F (WaveViewerTest, DragWithRealMouseEvents)
{
    if (! ModalHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";

    showTenSeconds();
    TestWindow window (viewWidth, viewHeight);
    // The fixture's viewer is lent to the window and taken back before the window is destroyed,
    // because the viewer outlives the window.
    window.getContent().addAndMakeVisible (viewer);
    viewer.setTopLeftPosition (0, 0);

    // A move without buttons, a press at 300, drags in 10-pixel steps to 400 with y off by 2, and
    // a release.
    window.sendMouse ({ 300.0f, 60.0f }, {});
    window.sendMouse ({ 300.0f, 60.0f }, left());
    for (float x = 310.0f; x <= 400.0f; x += 10.0f)
        window.sendMouse ({ x, 62.0f }, left());
    window.sendMouse ({ 400.0f, 62.0f }, {});
    TestWindow::pump (50);

    EXPECT_EQ (groupLoop(), juce::Range<juce::int64> (viewer.xToSample (300), viewer.xToSample (400)));
    EXPECT_EQ (viewer.getLoopHighlightArea(), juce::Rectangle<float> (300.0f, 0.0f, 100.0f, 144.0f));

    window.getContent().removeChildComponent (&viewer);
}
}
