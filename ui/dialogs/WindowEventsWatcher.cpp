// The framework's own X declarations, as its other modules include them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/dialogs/WindowEventsWatcher.h"

namespace
{
    ::Display* getFrameworksDisplay()
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    }
}

WindowEventsWatcher::WindowEventsWatcher()
{
    startTimer (intervalMs);
}

WindowEventsWatcher::~WindowEventsWatcher()
{
    stopTimer();
}

bool WindowEventsWatcher::areEventsWaiting()
{
    auto* display = getFrameworksDisplay();

    if (display == nullptr)
        return false;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready) > 0;
}

void WindowEventsWatcher::wakeEventHandling()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        if (auto* peer = desktop.getComponent (i)->getPeer())
        {
            wakeEventHandlingThrough (peer->getNativeHandle());
            return;
        }
    }
}

void WindowEventsWatcher::wakeEventHandlingThrough (void* nativeWindow)
{
    auto* display = getFrameworksDisplay();
    const auto target = (::Window) (juce::pointer_sized_uint) nativeWindow;

    if (display == nullptr || target == 0)
        return;

    auto* x11 = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = x11->xInternAtom (display, "TARVOLIN_WAKE", False);
    event.xclient.format = 32;

    // No event mask: the server hands the event to the client that made the
    // window, that is back to the framework, whose connection then has data.
    x11->xSendEvent (display, target, False, NoEventMask, &event);
    x11->xFlush (display);
}

void WindowEventsWatcher::timerCallback()
{
    if (areEventsWaiting())
        wakeEventHandling();
}
