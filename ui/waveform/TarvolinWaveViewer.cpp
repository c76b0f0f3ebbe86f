/*
 * Draws a group's selected track as vertical bars from fixed-size overview arrays and turns mouse
 * input into loop edits, seeks and zoom. refreshFromSelectedTrack copies the overviews, peak and
 * loop range out of the group; paint and the mouse handlers then work only on these copies and the
 * weakly held group. The view is an offset and a span, both fractions of the group length. The
 * scroll bar's asynchronous notifications are the only writer of the offset, while the zoom slider
 * sets the span. A 33 ms timer moves the play cursor while the transport plays. Loop edits stay
 * local until mouseUp writes them back through commitLoop or setWholeLoop.
 */
#include "TarvolinWaveViewer.h"

#include "engine/model/Group.h"
#include "engine/files/ResourceFiles.h"

#include <cmath>

namespace
{
    // The scroll bar sits in the bottom strip of this height, and the cursor has this width.
    constexpr int scrollBarHeight = 12;
    constexpr int timeMarkerWidth = 2;
    // This is a fixed pixel position, not one derived from the viewer's width.
    const juce::Rectangle<int> normaliseButtonBounds { 1155, 2, 28, 28 };

    // ImageCache keeps each loaded file, so the three button states are read from disk once.
    juce::Image loadImage (const char* relativePath)
    {
        return juce::ImageCache::getFromFile (getResourceFile (relativePath));
    }
}

TarvolinWaveViewer::TarvolinWaveViewer (juce::AudioTransportSource& transportSource, juce::Slider& zoom,
                                        juce::Colour processed, juce::Colour background, juce::Colour unprocessed)
    : processedColour (processed), backgroundColour (background), unprocessedColour (unprocessed),
      transport (transportSource), zoomSlider (zoom)
{
    addAndMakeVisible (timeMarker);

    // A translucent fill with no outline, so the waveform shows through the loop range.
    loopHighlight.setFill (juce::Colours::white.withAlpha (0.2f));
    loopHighlight.setStrokeThickness (0.0f);
    addAndMakeVisible (loopHighlight);

    // The scroll bar works in fractions of the group length, starting with all of it shown to
    // match span 1 and offset 0; no notification is sent during construction.
    scrollBar.setRangeLimits (0.0, 1.0);
    scrollBar.setCurrentRange (0.0, 1.0, juce::dontSendNotification);
    scrollBar.addListener (this);
    addAndMakeVisible (scrollBar);

    const auto transparent = juce::Colours::transparentBlack;
    // Images are not resized to fit, are rescaled with the button, and keep their proportions;
    // these are the normal, hover and pressed states.
    normaliseButton.setImages (false, true, true,
                               loadImage ("./Resources/normaliseWaveform/normaliseWaveformNormal.png"), 1.0f, transparent,
                               loadImage ("./Resources/normaliseWaveform/normaliseWaveformHover.png"), 1.0f, transparent,
                               loadImage ("./Resources/normaliseWaveform/normaliseWaveformActive.png"), 1.0f, transparent);
    normaliseButton.addListener (this);
    // Neither the button nor the viewer takes keyboard focus, so keys keep going to the rest of
    // the window.
    normaliseButton.setWantsKeyboardFocus (false);
    addAndMakeVisible (normaliseButton);

    setWantsKeyboardFocus (false);
    // 33 ms gives about 30 cursor updates a second.
    startTimer (timerInterval);
}

TarvolinWaveViewer::~TarvolinWaveViewer()
{
    // The timer stops first so no callback runs while members are being destroyed.
    stopTimer();
    scrollBar.removeListener (this);
    normaliseButton.removeListener (this);
}

//==============================================================================
void TarvolinWaveViewer::refreshFromSelectedTrack (Group* newGroup)
{
    // Both values fall back to empty for a null group, so the single check below covers it.
    auto* track = newGroup != nullptr ? newGroup->getSelectedTrack() : nullptr;
    const auto groupLength = newGroup != nullptr ? newGroup->getTotalLength() : 0;

    if (track == nullptr || track->isRemoved() || groupLength <= 0)
    {
        clearView();
        return;
    }

    // The group is only taken once it passed the checks; otherwise clearView leaves group null.
    group = newGroup;

    // mapOverview stretches the track's overview over its share of the group's length, so a
    // shorter track fills only the left part.
    if (auto* overview = newGroup->getSelectedTrackOverview())
        WaveViewMaths::mapOverview (overview, track->getLength(), groupLength, unprocessedOverview.data());

    // A track that is not processed leaves the processed overview as it was;
    // it is drawn only for processed tracks.
    if (auto* overview = newGroup->getSelectedTrackProcessedOverview())
        WaveViewMaths::mapOverview (overview, track->getLength(), groupLength, processedOverview.data());

    pointCount = WaveViewMaths::numOverviewPoints;
    totalLength = groupLength;
    showsProcessed = newGroup->isAnalysed() && newGroup->isTrackProcessed (newGroup->getSelectedTrackIndex());

    const auto peak = newGroup->getSelectedTrackPeak();
    // Normalising divides by this value: a peak of 0.5 doubles every bar. A zero or non-finite
    // peak falls back to 1.
    divisor = (peak == 0.0f || ! std::isfinite (peak)) ? 1.0 : (double) peak;

    // The viewer's copy of the loop, edited by the mouse and written back on release.
    loopStart = newGroup->getLoopStart();
    loopEnd = newGroup->getLoopEnd();
    repaint();
}

void TarvolinWaveViewer::clearView()
{
    group = nullptr;
    unprocessedOverview.fill (0.0f);
    processedOverview.fill (0.0f);
    showsProcessed = false;
    // The cursor goes back to the left edge, and the highlight is emptied so no stale loop shows.
    moveTimeMarker (0);
    loopHighlight.setRectangle ({});
    repaint();

    // Keeps the divisor nonzero for normalised painting.
    if (divisor == 0.0)
        divisor = 1.0;
}

//==============================================================================
int TarvolinWaveViewer::sampleToX (juce::int64 sample) const
{
    // Every conversion returns 0 without a group, so callers need not check.
    if (group == nullptr)
        return 0;

    return WaveViewMaths::sampleToX (sample, group->getTotalLength(), getView(), getWidth());
}

juce::int64 TarvolinWaveViewer::xToSample (int x) const
{
    if (group == nullptr)
        return 0;

    return WaveViewMaths::xToSample (x, totalLength, group->getSampleRate(), getView(), getWidth());
}

float TarvolinWaveViewer::xToSeconds (int x) const
{
    if (group == nullptr)
        return 0.0f;

    return WaveViewMaths::xToSeconds (x, totalLength, group->getSampleRate(), getView(), getWidth());
}

int TarvolinWaveViewer::secondsToX (double seconds) const
{
    if (group == nullptr)
        return 0;

    return WaveViewMaths::secondsToX (seconds, totalLength, group->getSampleRate(), getView(), getWidth());
}

void TarvolinWaveViewer::updatePlayCursor()
{
    if (group == nullptr)
        return;

    // The transport's position is in seconds of the source (0 until it knows its rate).
    const auto seconds = transport.getCurrentPosition();
    // While stopped the timer does not call this, so the cursor moves only through seeks and
    // scrolling.
    const auto x = secondsToX (seconds);
    moveTimeMarker (x);

    // Paging: the view's start jumps to the cursor's fraction of the whole, e.g. 40 s of 100 s
    // gives offset 0.4. The offset itself changes later, in scrollBarMoved.
    if ((x < 0 || x > getWidth()) && transport.isPlaying())
    {
        const auto totalSeconds = transport.getLengthInSeconds();

        if (totalSeconds > 0.0)
            scrollBar.setCurrentRange (seconds / totalSeconds, span, juce::sendNotificationAsync);
    }
}

void TarvolinWaveViewer::updateLoopHighlight()
{
    juce::Rectangle<float> area;

    // A loop covering the whole group leaves the area empty, which hides the highlight.
    if (group != nullptr && std::abs (loopEnd - loopStart) < group->getTotalLength())
    {
        const auto startX = (float) sampleToX (loopStart), endX = (float) sampleToX (loopEnd);
        area = juce::Rectangle<float>::leftTopRightBottom (juce::jmin (startX, endX), 0.0f,
                                                           juce::jmax (startX, endX), (float) getHeight());
    }

    // This is also called from paint, so the rectangle is set only when it changes, which keeps it
    // from causing another repaint each time.
    if (loopHighlight.getRectangle() != juce::Parallelogram<float> (area))
        loopHighlight.setRectangle (area);
}

juce::Rectangle<float> TarvolinWaveViewer::getLoopHighlightArea() const
{
    return loopHighlight.getRectangle().getBoundingBox();
}

//==============================================================================
int TarvolinWaveViewer::getClampedX (const juce::MouseEvent& event) const
{
    // Drags past either edge are held at 0 or the width, so the loop cannot go outside the view.
    return juce::jlimit (0, getWidth(), event.x);
}

void TarvolinWaveViewer::moveNearerLoopEnd (int x)
{
    // Ties move the start: with the start at x 100 and the end at x 300, a press at 200 moves the
    // start to 200.
    if (std::abs (x - sampleToX (loopEnd)) < std::abs (x - sampleToX (loopStart)))
        loopEnd = xToSample (x);
    else
        loopStart = xToSample (x);

    // Dragged past the other end, the ends trade places rather than leave an
    // inverted loop that would silence playback.
    if (loopStart > loopEnd)
        std::swap (loopStart, loopEnd);
}

// This needs a group; every caller has already returned without one.
void TarvolinWaveViewer::setWholeLoop()
{
    loopStart = 0;
    loopEnd = group->getTotalLength();
    group->setLoopStart (loopStart);
    group->setLoopEnd (loopEnd);
}

void TarvolinWaveViewer::commitLoop()
{
    // The group swaps an inverted pair and resets an empty one to the whole
    // length, so set the end first when the new start lies at or past the
    // group's present end.
    if (loopStart < group->getLoopEnd())
    {
        group->setLoopStart (loopStart);
        group->setLoopEnd (loopEnd);
    }
    else
    {
        group->setLoopEnd (loopEnd);
        group->setLoopStart (loopStart);
    }

    // If the cursor already lies inside the new loop, playback continues where it is; otherwise it
    // jumps to the loop's start.
    const auto markerX = timeMarker.getX();
    const auto startX = sampleToX (loopStart);

    if (markerX >= startX && markerX <= sampleToX (loopEnd))
        return;

    seek (xToSeconds (startX));
    moveTimeMarker (startX);
}

void TarvolinWaveViewer::seek (double seconds)
{
    // setPosition does nothing until the transport knows its sample rate.
    transport.setPosition (seconds);
}

void TarvolinWaveViewer::moveTimeMarker (int x)
{
    timeMarker.setTopLeftPosition (x, 0);
}

void TarvolinWaveViewer::mouseDown (const juce::MouseEvent& event)
{
    // Acts only on events this component received itself and only while a group is shown.
    if (event.eventComponent != this || group == nullptr)
        return;

    const auto x = getClampedX (event);

    // A left press only records where a drag or click began; any other button moves the nearer
    // loop end at once.
    if (event.mods.isLeftButtonDown())
    {
        dragStartX = x;
    }
    else
    {
        moveNearerLoopEnd (x);
        updateLoopHighlight();
    }
}

void TarvolinWaveViewer::mouseDrag (const juce::MouseEvent& event)
{
    if (group == nullptr)
        return;

    // Playback loops the whole group while the mouse moves.
    group->setLoopStart (0);
    group->setLoopEnd (group->getTotalLength());

    const auto x = getClampedX (event);

    if (event.mods.isLeftButtonDown())
    {
        // The selection always runs from the press point to the pointer, sorted so start ≤ end.
        loopStart = xToSample (dragStartX);
        loopEnd = xToSample (x);

        if (loopStart > loopEnd)
            std::swap (loopStart, loopEnd);

        dragging = true;
    }
    else
    {
        moveNearerLoopEnd (x);
    }

    updateLoopHighlight();
}

void TarvolinWaveViewer::mouseUp (const juce::MouseEvent& event)
{
    if (event.eventComponent != this || group == nullptr)
        return;

    const auto x = getClampedX (event);

    // Other buttons only moved the local ends in mouseDown and mouseDrag; the release writes them
    // to the group.
    if (! event.mods.isLeftButtonDown())
    {
        commitLoop();
    }
    else
    {
        // A left press outside the current loop first resets the group's loop to the whole length.
        if (dragStartX < sampleToX (loopStart) || dragStartX > sampleToX (loopEnd))
            setWholeLoop();

        // A left drag under 5 pixels counts as a click: from x 100 to 103 it seeks instead of
        // selecting.
        if (dragging && std::abs (dragStartX - x) >= minimumDragDistance)
        {
            loopStart = xToSample (dragStartX);
            loopEnd = xToSample (x);

            if (loopStart > loopEnd)
                std::swap (loopStart, loopEnd);

            commitLoop();
        }
        else
        {
            setWholeLoop();
            // The seek is clamped at 0 seconds.
            seek (juce::jmax (0.0, (double) xToSeconds (x)));
            moveTimeMarker (event.x);
        }
    }

    updateLoopHighlight();
    // Cleared last so the next press starts as a click until it drags.
    dragging = false;
}

void TarvolinWaveViewer::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // One wheel step moves the zoom by deltaY times the slider's range, e.g. 0.1 of a 0–1 range.
    // Horizontal wheel motion shifts the offset by deltaX of the whole group.
    const auto range = (float) (zoomSlider.getMaximum() - zoomSlider.getMinimum());
    zoomSlider.setValue (zoomSlider.getValue() + (double) (range * wheel.deltaY));
    scrollBar.setCurrentRange (offset + (double) wheel.deltaX, span, juce::sendNotificationAsync);
}

//==============================================================================
void TarvolinWaveViewer::paint (juce::Graphics& g)
{
    // With normalise off, bars use the raw overview values.
    const auto scale = normalise ? divisor : 1.0;
    const auto clip = g.getClipBounds();

    g.fillAll (backgroundColour);
    drawOverview (g, unprocessedOverview, unprocessedColour, scale, clip);

    // What the last refresh took: an analysis writes the group's flags on its
    // own thread while its window lets the viewer paint.
    if (showsProcessed)
        drawOverview (g, processedOverview, processedColour, scale, clip);

    // Realigns the highlight with the current view after zooming, scrolling or resizing.
    updateLoopHighlight();
}

void TarvolinWaveViewer::drawOverview (juce::Graphics& g, const Overview& points, juce::Colour colour,
                                       double scale, juce::Rectangle<int> clip) const
{
    // The visible part of the overview is a fractional point range; step 0 is its first point.
    const auto visible = WaveViewMaths::getVisiblePoints (pointCount, getView());
    const auto width = getWidth(), height = getHeight();

    // Only the points whose bars reach the area being repainted: a cursor
    // move repaints a strip of two pixels.
    const auto steps = WaveViewMaths::getStepsInColumns (visible, width, clip.getX(), clip.getRight());

    g.setColour (colour);

    for (auto step = steps.getStart(); step < steps.getEnd(); ++step)
    {
        // The index is truncated when it is used, so a fractional start reads the point it falls
        // in.
        const auto index = visible.getStart() + step;

        if (! (index < visible.getEnd()))
            break;

        const auto x = WaveViewMaths::getStepX (step, visible, width);

        // Points whose bar has no height draw nothing.
        if (const auto bar = WaveViewMaths::getPointBar (x, points[(size_t) index], scale, height))
            g.fillRect (*bar);
    }
}

void TarvolinWaveViewer::resized()
{
    normaliseButton.setBounds (normaliseButtonBounds);
    scrollBar.setBounds (0, getHeight() - scrollBarHeight, getWidth(), scrollBarHeight);
    // The cursor keeps its horizontal place; only its height follows the viewer.
    timeMarker.setBounds (timeMarker.getX(), 0, timeMarkerWidth, getHeight());
}

//==============================================================================
void TarvolinWaveViewer::timerCallback()
{
    // Cursor updates only while playing, so a stopped transport leaves the cursor where the last
    // seek put it.
    if (group != nullptr && transport.isPlaying())
        updatePlayCursor();
}

void TarvolinWaveViewer::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Every group broadcasts to the viewer; another group's change (tracks
    // copied into it) must not switch the view or the loop edits to it.
    auto* shown = group.get();

    if (shown == nullptr || source != static_cast<juce::ChangeBroadcaster*> (shown))
        return;

    // A refresh also re-reads the group's loop, replacing any local loop edit that is not yet
    // committed.
    refreshFromSelectedTrack (shown);
    repaint();
}

void TarvolinWaveViewer::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &zoomSlider)
        return;

    const auto oldSpan = span;
    // The slider value is how far in the view is zoomed: 0 shows the whole group, and 0.75 shows a
    // quarter of it.
    const auto newSpan = 1.0 - slider->getValue();
    const auto totalSeconds = transport.getLengthInSeconds();
    const auto viewStart = totalSeconds * offset, viewEnd = totalSeconds * (offset + span);
    const auto position = transport.getCurrentPosition();

    double newOffset;

    // The anchor is the cursor's fraction across the view. Otherwise the view zooms about its
    // centre: offset 0.2 and span 0.4 zoomed to span 0.2 give offset 0.3, keeping the centre at
    // 0.4.
    if (! transport.isPlaying() && position >= viewStart && position <= viewEnd)
    {
        // Stopped with the cursor in view: the cursor keeps its place on screen.
        if (group == nullptr)
            newOffset = 0.0;
        else if (viewEnd > viewStart)
            newOffset = WaveViewMaths::getZoomedOffset (offset, oldSpan, newSpan, (position - viewStart) / (viewEnd - viewStart));
        else
            newOffset = WaveViewMaths::getZoomedOffset (offset, oldSpan, newSpan, std::nullopt);
    }
    else
    {
        newOffset = WaveViewMaths::getZoomedOffset (offset, oldSpan, newSpan, std::nullopt);
    }

    span = newSpan;

    // Keeps the view's end at the group's end.
    if (span + newOffset > 1.0)
        newOffset = 1.0 - span;

    // The span is taken at once, but the offset arrives later through scrollBarMoved.
    scrollBar.setCurrentRange (newOffset, span, juce::sendNotificationAsync);
    repaint();
}

void TarvolinWaveViewer::buttonClicked (juce::Button* button)
{
    if (button != &normaliseButton)
        return;

    normalise = ! normalise;
    normaliseButton.setToggleState (normalise, juce::dontSendNotification);
    repaint();
}

void TarvolinWaveViewer::scrollBarMoved (juce::ScrollBar*, double newRangeStart)
{
    offset = newRangeStart;

    // The cursor is re-placed in the new view even when stopped.
    if (group != nullptr)
        updatePlayCursor();

    repaint();
}
