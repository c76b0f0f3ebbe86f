#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

/** Runs the message loop from a test, for what the framework delivers asynchronously. */
namespace MessagePump
{
    /** Delivers every message posted before this call (and those they post
        before it ends), as a clicked button or a combo box's notification. */
    inline void deliverPending()
    {
        auto delivered = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });

        for (int i = 0; i < 1000 && ! *delivered; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    /** Runs the loop until the condition holds or ten seconds have passed. */
    inline bool until (const std::function<bool()>& condition)
    {
        for (int i = 0; i < 1000 && ! condition(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        return condition();
    }

    /** Clicks the button as the user does (the click arrives asynchronously). */
    template <typename ButtonType>
    void click (ButtonType& button)
    {
        button.triggerClick();
        deliverPending();
    }
}
