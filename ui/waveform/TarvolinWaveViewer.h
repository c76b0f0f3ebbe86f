#pragma once

#include "TarvolinTimeMarker.h"
#include "WaveViewMaths.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>

class Group;

/**
    The waveform of the current group's selected track across the whole length
    of the group, with the processed waveform drawn over the unprocessed one
    once the track is analysed. It carries the play cursor, a highlight of the
    group's loop range, a scroll bar and a normalise button, and it is zoomed
    by the main component's vertical zoom slider or the mouse wheel.

    A click seeks playback; a left drag selects a loop range; the right button
    moves the nearer end of the loop range. The loop shown is the viewer's
    copy: taken from the group at each refresh, written back when the mouse
    is released (and reset to the whole group while the mouse moves).

    The main component owns it and refreshes it when the shown group or track
    changes; the workspace registers it as change listener of every group, but
    it follows only the group it shows. It paints what the last refresh took
    (the overviews, and whether the track is processed), never the group.
    The group is held by a weak reference: once the group is deleted every
    handler does nothing. The transport and the zoom slider are borrowed and
    must outlive the viewer.

    Message thread only. The group's loop setters take the group's audio lock;
    the transport's position is read while the audio thread plays.
*/
class TarvolinWaveViewer : public juce::Component,
                           public juce::Timer,
                           public juce::ChangeListener,
                           public juce::Slider::Listener,
                           public juce::Button::Listener,
                           public juce::ScrollBar::Listener
{
public:
    static constexpr int minimumDragDistance = 5;
    static constexpr int timerInterval = 33;

    TarvolinWaveViewer (juce::AudioTransportSource& transport, juce::Slider& zoomSlider,
                        juce::Colour processedColour, juce::Colour backgroundColour, juce::Colour unprocessedColour);
    ~TarvolinWaveViewer() override;

    /** Takes over the group's selected track, or clears the view when there
        is no group, no selected track, a removed one or no length. */
    void refreshFromSelectedTrack (Group* group);

    // Conversions for the current view; 0 without a group.
    int sampleToX (juce::int64 sample) const;
    juce::int64 xToSample (int x) const;
    float xToSeconds (int x) const;
    int secondsToX (double seconds) const;

    /** Moves the play cursor to the transport's position, paging the view
        while playing when the cursor leaves it. */
    void updatePlayCursor();

    /** Shows the viewer's loop unless it covers the whole group. */
    void updateLoopHighlight();

    //==============================================================================
    // What the viewer shows, for its owner and for tests.
    Group* getGroup() const noexcept                            { return group.get(); }
    juce::int64 getLoopStart() const noexcept                   { return loopStart; }
    juce::int64 getLoopEnd() const noexcept                     { return loopEnd; }
    double getOffset() const noexcept                           { return offset; }
    double getSpan() const noexcept                             { return span; }
    bool isNormalising() const noexcept                         { return normalise; }
    double getDivisor() const noexcept                          { return divisor; }
    const TarvolinTimeMarker& getTimeMarker() const noexcept    { return timeMarker; }
    juce::Rectangle<float> getLoopHighlightArea() const;
    const float* getUnprocessedOverview() const noexcept        { return unprocessedOverview.data(); }
    const float* getProcessedOverview() const noexcept          { return processedOverview.data(); }
    juce::ScrollBar& getScrollBar() noexcept                    { return scrollBar; }
    juce::Button& getNormaliseButton() noexcept                 { return normaliseButton; }

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;

private:
    using Overview = std::array<float, WaveViewMaths::numOverviewPoints>;

    WaveViewMaths::View getView() const noexcept                { return { offset, span }; }
    void clearView();
    void drawOverview (juce::Graphics&, const Overview&, juce::Colour, double scale, juce::Rectangle<int> clip) const;
    int getClampedX (const juce::MouseEvent&) const;
    void moveNearerLoopEnd (int x);
    void setWholeLoop();
    void commitLoop();
    void seek (double seconds);
    void moveTimeMarker (int x);

    juce::WeakReference<Group> group;
    Overview unprocessedOverview {}, processedOverview {};
    int pointCount = WaveViewMaths::numOverviewPoints;
    juce::int64 totalLength = 0;
    bool showsProcessed = false;
    juce::Colour processedColour, backgroundColour, unprocessedColour;
    juce::int64 loopStart = 0, loopEnd = 0;
    int dragStartX = 0;
    bool dragging = false;
    bool normalise = false;
    double divisor = 1.0;
    double span = 1.0, offset = 0.0;
    TarvolinTimeMarker timeMarker;
    juce::DrawableRectangle loopHighlight;
    juce::AudioTransportSource& transport;
    juce::Slider& zoomSlider;
    juce::ScrollBar scrollBar { false };
    juce::ImageButton normaliseButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvolinWaveViewer)
};
