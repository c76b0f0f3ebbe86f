/*
 * Puts an opaque black component on the desktop as a real window and waits until it is showing.
 * sendMouse passes mouse events in through the window's peer, while pump and pumpUntil run the
 * message loop between a test's steps so that posted messages are delivered.
 */
#include "TestWindow.h"

TestWindow::TestWindow (int width, int height, juce::Point<int> screenPosition)
{
    content.setOpaque (true);
    content.setBounds (screenPosition.x, screenPosition.y, width, height);
    content.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    content.setVisible (true);
    content.toFront (true);
    // Waits up to two seconds for the window to show, then runs the loop for another 100 ms so
    // pending messages from the window's creation are delivered.
    pumpUntil ([this] { return content.isShowing(); }, 2000);
    pump (100);
}

TestWindow::~TestWindow()
{
    content.removeFromDesktop();
}

bool TestWindow::pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! condition())
    {
        // The condition is checked before each 10 ms run of the loop, so the wait overshoots the
        // timeout by at most about one run.
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    return true;
}

void TestWindow::pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void TestWindow::sendMouse (juce::Point<float> position, juce::ModifierKeys buttons)
{
    auto* peer = getPeer();

    // Before the window has a peer, the event is dropped without any effect.
    if (peer == nullptr)
        return;

    // Distinct, rising times, so two presses never count as a double click.
    eventTime = juce::jmax (eventTime + 1000, juce::Time::currentTimeMillis());
    // The new buttons replace any buttons that were held before, while keyboard modifiers such as
    // shift are kept. The global modifier state is updated so that code reading the current
    // modifiers sees the same buttons as the event.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons()
                                               .withFlags (buttons.getRawFlags());
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position,
                            juce::ModifierKeys::currentModifiers, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, eventTime);
}
