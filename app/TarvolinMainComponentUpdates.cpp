#include "app/TarvolinMainComponent.h"

#include "app/TarvolinCommands.h"

void TarvolinMainComponent::timerCallback()
{
    auto* group = workspace.getCurrentGroup();

    if (isPlaying() && group != nullptr)
    {
        meter.setLevels (group->getMeterValue(), meterRangeDb, 0.0f, false);
        clipButton.setToggleState (group->getClipFlag(), juce::dontSendNotification);
    }
    else
    {
        meter.setLevels (0.0f, meterRangeDb, 0.0f, true);
    }

    if (dropPending)
    {
        invoke (InvocationInfo (TarvolinCommands::filesDropped), true);
        dropPending = false;
    }

    focusReadOut.fadeStep();
    fineReadOut.fadeStep();
}

// The browser and the waveform follow the workspace here; the knobs,
// read-outs and buttons come with the other handlers.
void TarvolinMainComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &workspace)
        return;

    const bool anyGroup = workspace.getNumGroups() > 0;

    for (auto* browserPart : { static_cast<juce::Component*> (&browserHeader), static_cast<juce::Component*> (&groupsTable),
                               static_cast<juce::Component*> (&tracksTable) })
        browserPart->setVisible (anyGroup);

    waveViewer.refreshFromSelectedTrack (workspace.getCurrentGroup());

    if (! isPlaying())
        playButton.setToggleState (false, juce::dontSendNotification);

    groupsTable.refreshTable();
    tracksTable.refreshTable();
    waveViewer.repaint();
}

void TarvolinMainComponent::sliderValueChanged (juce::Slider*)
{
}

void TarvolinMainComponent::buttonClicked (juce::Button*)
{
}

void TarvolinMainComponent::labelTextChanged (juce::Label*)
{
}
