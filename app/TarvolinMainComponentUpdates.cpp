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

// The reactions to the workspace's broadcasts and to the knobs, read-outs
// and buttons join here.

void TarvolinMainComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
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
