/*
 * Keeps the main component's controls in step with the workspace and the current group, and routes
 * user input back into them. A timer updates the meter and clip light, runs a pending file drop,
 * retries a waiting overview refresh and steps the read-out fades. The workspace's change
 * broadcasts show or hide the browser, enable or disable the knobs and refresh the tables and wave
 * viewer. Slider, label and button callbacks pass values to the current group or invoke commands.
 * Knob and A/B changes go through refreshOverview, which queues an overview job only into an idle
 * pool with no flow running and otherwise parks the group for the timer.
 */
#include "app/TarvolinMainComponent.h"

#include "app/TarvolinCommands.h"
#include "app/TarvolinWebAddresses.h"

#include <limits>

namespace
{
    /** The whole number a read-out's text begins with: leading blanks, a sign,
        then digits ("45%" gives 45, text without digits 0). Very long numbers
        stop at the int range, which every knob limits anyway. */
    int parseLeadingInteger (const juce::String& text)
    {
        // Walks the characters in order: blanks, an optional sign, then digits; the first other
        // character ends the number.
        auto p = text.getCharPointer();

        while (p.isWhitespace())
            ++p;

        bool negative = false;

        if (*p == '-' || *p == '+')
        {
            negative = *p == '-';
            ++p;
        }

        juce::int64 value = 0;

        for (; p.isDigit(); ++p)
            value = juce::jmin<juce::int64> (value * 10 + (*p - '0'), std::numeric_limits<int>::max());

        // The result lies within plus or minus the int maximum, so the cast keeps it.
        return (int) (negative ? -value : value);
    }

    // Share of the zoom slider's range that one click of a zoom button moves.
    constexpr float zoomStepShare = 0.1f;
}

//==============================================================================
void TarvolinMainComponent::timerCallback()
{
    auto* group = workspace.getCurrentGroup();

    // The group's meter value and clip flag are read only while playing.
    if (isPlaying() && group != nullptr)
    {
        meter.setLevels (group->getMeterValue(), meterRangeDb, 0.0f, false);
        clipButton.setToggleState (group->getClipFlag(), juce::dontSendNotification);
    }
    else
    {
        // Not playing, or no current group: the meter goes to zero.
        meter.setLevels (0.0f, meterRangeDb, 0.0f, true);
    }

    // The drop command is invoked asynchronously from here, and the flag is cleared so each drop
    // runs the command once.
    if (dropPending)
    {
        invoke (InvocationInfo (TarvolinCommands::filesDropped), true);
        dropPending = false;
    }

    // A group parked by refreshOverview is retried on every tick; refreshOverview clears the
    // waiting pointer once it queues the job.
    if (auto* waiting = overviewWaiting.get())
        refreshOverview (*waiting);

    focusReadOut.fadeStep();
    fineReadOut.fadeStep();
}

//==============================================================================
void TarvolinMainComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only the workspace's broadcasts are handled.
    if (source != &workspace)
        return;

    const bool anyGroup = workspace.getNumGroups() > 0;

    // With no groups the browser header and both tables are hidden.
    for (auto* browserPart : { static_cast<juce::Component*> (&browserHeader), static_cast<juce::Component*> (&groupsTable),
                               static_cast<juce::Component*> (&tracksTable) })
        browserPart->setVisible (anyGroup);

    auto* group = workspace.getCurrentGroup();

    if (! anyGroup)
    {
        showControlsOff();
        waveViewer.refreshFromSelectedTrack (nullptr);
    }
    else if (group == nullptr)
    {
        waveViewer.refreshFromSelectedTrack (nullptr);
    }
    else
    {
        // The knobs, bypass and A/B buttons become usable only once the group is analysed and its
        // selected track processed.
        if (group->isAnalysed() && group->isTrackProcessed (group->getSelectedTrackIndex()))
        {
            // The values and the bypass and A/B states are the workspace's to
            // set when it selects a track or toggles A/B.
            for (auto* knob : { &focusKnob, &fineKnob })
                knob->setEnabled (true);

            focusImage.setVisible (true);
            fineImage.setVisible (true);
            focusDisabledImage.setVisible (false);
            fineDisabledImage.setVisible (false);
            bypassButton.setEnabled (true);
            abButton.setEnabled (true);
        }
        else
        {
            // Otherwise the selected track's stored knob values go back to zero before the
            // controls are shown off.
            if (auto* track = workspace.getSelectedTrack())
                track->setKnobValues (0.0f, 0.0f, false);

            showControlsOff();
            waveViewer.refreshFromSelectedTrack (nullptr);
        }

        waveViewer.refreshFromSelectedTrack (group);
    }

    // Clears the play toggle when the transport stopped by any other route.
    if (! isPlaying())
        playButton.setToggleState (false, juce::dontSendNotification);

    groupsTable.refreshTable();
    tracksTable.refreshTable();
    waveViewer.repaint();
}

void TarvolinMainComponent::showControlsOff()
{
    for (auto* knob : { &focusKnob, &fineKnob })
    {
        // The asynchronous notification later reaches sliderValueChanged, which passes the zero to
        // the current group whenever any group exists.
        knob->setValue (0.0, juce::sendNotificationAsync);
        knob->setEnabled (false);
    }

    focusDisabledImage.setVisible (true);
    fineDisabledImage.setVisible (true);
    focusImage.setVisible (false);
    fineImage.setVisible (false);

    for (auto* button : { static_cast<juce::Button*> (&bypassButton), static_cast<juce::Button*> (&abButton) })
    {
        // Set without notification, so buttonClicked does not run for these changes.
        button->setToggleState (false, juce::dontSendNotification);
        button->setEnabled (false);
    }
}

//==============================================================================
void TarvolinMainComponent::sliderValueChanged (juce::Slider* slider)
{
    // With no groups, knob and level changes are ignored.
    if (workspace.getNumGroups() == 0)
        return;

    if (slider == &levelSlider)
        Group::setMasterGainInput ((float) levelSlider.getValue());
    else if (slider == &focusKnob)
        takeKnobValues ((float) focusKnob.getValue(), KnobValues::unchanged);
    else if (slider == &fineKnob)
        takeKnobValues (KnobValues::unchanged, (float) fineKnob.getValue());
}

// KnobValues::unchanged leaves that knob's stored value as it is; the bypass always comes from the
// button's state.
void TarvolinMainComponent::takeKnobValues (float focus, float fine)
{
    auto* group = workspace.getCurrentGroup();

    if (group == nullptr)
        return;

    group->setSelectedTrackKnobs (focus, fine, bypassButton.getToggleState());
    refreshOverview (*group);
}

void TarvolinMainComponent::refreshOverview (Group& group)
{
    // A job in the pool read the knobs before this change; it adds no second
    // job, so without the waiting group the overview would keep that value.
    // While a flow runs, its jobs change the groups the overview reads.
    if (threadPool.getNumJobs() > 0 || workspace.isRunningFlow())
    {
        overviewWaiting = &group;
        return;
    }

    overviewWaiting = nullptr;
    group.queueOverviewJob();
}

//==============================================================================
void TarvolinMainComponent::labelTextChanged (juce::Label* label)
{
    if (label == &focusReadOut)
        takeTypedValue (focusReadOut, focusKnob);
    else if (label == &fineReadOut)
        takeTypedValue (fineReadOut, fineKnob);
}

void TarvolinMainComponent::takeTypedValue (TarvolinKnobTooltip& readOut, TarvolinKnobComponent& knob)
{
    const auto percent = parseLeadingInteger (readOut.getText());

    // The typed percentage is taken as a share of the knob's range: 45 with a range of 0 to 2
    // gives 0.9; the slider constrains values past its ends.
    knob.setValue (percent / 100.0 * (knob.getMaximum() - knob.getMinimum()), juce::sendNotificationAsync);

    // Rewrites the read-out from the value the knob now holds, so a limited or reformatted entry
    // shows what was taken.
    readOut.setText (KnobGeometry::getPercentText (knob.getValue(), knob.getMaximum()), juce::dontSendNotification);
    readOut.setTextAlpha (255);
    // Restarts the fade at full opacity; the timer's fadeStep then dims it.
    readOut.setFading (true);
}

//==============================================================================
void TarvolinMainComponent::buttonClicked (juce::Button* button)
{
    using namespace TarvolinCommands;

    if (button == &processButton)
    {
        // Analysis is invoked only when there is a group.
        if (workspace.getNumGroups() > 0)
            invoke (InvocationInfo (analyseGroup), false);
    }
    else if (button == &exportButton)
    {
        invoke (InvocationInfo (exportGroup), false);
    }
    else if (button == &previousButton)
    {
        workspace.selectPreviousTrack();
    }
    else if (button == &nextButton)
    {
        workspace.selectNextTrack();
    }
    else if (button == &playButton)
    {
        // Invoked directly, so play or stop happens before this returns.
        commandManager.invokeDirectly (playStop, false);
    }
    else if (button == &zoomInButton)
    {
        stepZoom (1.0f);
    }
    else if (button == &zoomOutButton)
    {
        stepZoom (-1.0f);
    }
    else if (button == &bypassButton)
    {
        // The button's state is flipped here rather than by the click.
        const bool bypass = ! bypassButton.getToggleState();
        bypassButton.setToggleState (bypass, juce::dontSendNotification);

        // The overview shows the processed track whatever the bypass says.
        if (auto* group = workspace.getCurrentGroup())
            group->setSelectedTrackKnobs (KnobValues::unchanged, KnobValues::unchanged, bypass);
    }
    else if (button == &clipButton)
    {
        // Only a lit light goes out; the audio thread lights it again on the
        // next clip.
        if (clipButton.getToggleState())
        {
            if (auto* group = workspace.getCurrentGroup())
                group->resetClipFlag();

            clipButton.setToggleState (false, juce::dontSendNotification);
        }
    }
    else if (button == &selectFilesButton)
    {
        invoke (InvocationInfo (importTracks), false);
    }
    else if (button == &aboutButtonLeft || button == &aboutButtonRight)
    {
        invoke (InvocationInfo (about), false);
    }
    else if (button == &abButton)
    {
        // The toggle queues the overview only into an idle pool, like a knob.
        const bool overviewBusy = threadPool.getNumJobs() > 0;
        invoke (InvocationInfo (toggleABSetup), false);

        // With a busy pool the toggle's change would not reach the overview, so refreshOverview
        // parks the group for the timer.
        if (auto* group = workspace.getCurrentGroup(); group != nullptr && overviewBusy)
            refreshOverview (*group);
    }
    else if (button == &siteButton)
    {
        openWebPage (TarvolinWebAddresses::distributorHome);
    }
    else if (button == &storeButton)
    {
        openWebPage (TarvolinWebAddresses::productPage);
    }
    else if (button == &helpButton)
    {
        showHelpMenu();
    }
}

void TarvolinMainComponent::stepZoom (float direction)
{
    // In single precision, as the slider's range is.
    const auto range = (float) zoomSlider.getMaximum() - (float) zoomSlider.getMinimum();
    // With a range of 0 to 10 each click moves 1: a value of 4 goes to 5 in, 3 out; the slider
    // constrains values at its ends.
    const auto value = (float) zoomSlider.getValue() + direction * range * zoomStepShare;

    zoomSlider.setValue ((double) value, juce::sendNotificationAsync);
}
