/*
 * Shows tooltips for the component under the mouse, either as a hidden child of an owner component
 * or as its own desktop window. Each timer interval, the mouse, focus and modal state are sampled
 * into a TooltipTiming tick, and the timing object decides whether to show or hide; this class
 * only places and paints the tip. The tip stays a child while the hovered component shares the
 * owner's top-level window. It moves to the desktop for other windows or when there is no owner.
 * hideTip always reports back to the timing object, so both agree on what is showing.
 */
#include "TarvolinTooltipWindow.h"

#include "ui/look/TarvolinLookAndFeel.h"

namespace
{
    // The desktop form has a shadow, is temporary and ignores key presses, so it never takes
    // keystrokes from the window below.
    constexpr int desktopWindowFlags = juce::ComponentPeer::windowHasDropShadow
                                     | juce::ComponentPeer::windowIsTemporary
                                     | juce::ComponentPeer::windowIgnoresKeyPresses;

    juce::String getTooltipOf (juce::Component* component)
    {
        // A null component fails the cast too, giving an empty tip.
        if (auto* client = dynamic_cast<juce::TooltipClient*> (component))
            return client->getTooltip();

        return {};
    }

    /** The tip's top-left corner below the component, on the screen. */
    juce::Point<int> getScreenPositionBelow (const juce::Component& component, int tipWidth)
    {
        // getBounds is in the parent's coordinates, so the point is converted through the parent.
        // A component without a parent is a desktop window, whose bounds are already screen
        // coordinates.
        const auto position = getTooltipPositionBelow (component.getBounds(), tipWidth);

        if (auto* componentParent = component.getParentComponent())
            return componentParent->localPointToGlobal (position);

        return position;
    }
}

TarvolinTooltipWindow::TarvolinTooltipWindow (juce::Component* owner)
    : parent (owner),
      isForeground ([] { return juce::Process::isForegroundProcess(); })
{
    // Without a hovering main pointer, such as on a touch screen, the timer never starts and the
    // timer shows no tips.
    if (juce::Desktop::getInstance().getMainMouseSource().canHover())
        startTimer (timerInterval);

    setAlwaysOnTop (true);
    setOpaque (false);

    // Starts as a hidden child of the owner.
    if (owner != nullptr)
        owner->addChildComponent (this);
}

TarvolinTooltipWindow::~TarvolinTooltipWindow()
{
    // Stopping the timer first keeps a callback from showing the tip again during destruction.
    stopTimer();
    hideTip();
}

void TarvolinTooltipWindow::setForegroundCheck (std::function<bool()> check)
{
    isForeground = std::move (check);
}

void TarvolinTooltipWindow::mouseEnter (const juce::MouseEvent&)
{
    // Moving onto the tip itself hides it, so it never sits under the mouse.
    hideTip();
}

void TarvolinTooltipWindow::paint (juce::Graphics& g)
{
    getLookAndFeel().drawTooltip (g, timing.getTipShowing(), getWidth(), getHeight());
}

//==============================================================================
void TarvolinTooltipWindow::timerCallback()
{
    auto& desktop = juce::Desktop::getInstance();
    const auto mouseSource = desktop.getMainMouseSource();
    // Only a real mouse yields a component; other input sources report none.
    auto* component = mouseSource.isMouse() ? mouseSource.getComponentUnderMouse() : nullptr;

    TooltipTiming::Tick tick;
    tick.now = juce::Time::getApproximateMillisecondCounter();
    tick.component = component;
    tick.componentTip = getTooltipOf (component);
    tick.isForeground = isForeground();
    tick.isMouseButtonDown = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
    tick.isBlockedByModal = component != nullptr && component->isCurrentlyBlockedByAnotherModalComponent();
    tick.clickCount = desktop.getMouseButtonClickCounter();
    tick.wheelCount = desktop.getMouseWheelMoveCounter();
    tick.mousePosition = mouseSource.getScreenPosition();
    tick.isWindowVisible = isVisible();

    const auto action = timing.update (tick);

    if (action.kind == TooltipTiming::Action::Kind::show)
        showTip (action.tip, component, tick.mousePosition);
    else if (action.kind == TooltipTiming::Action::Kind::hide)
        hideTip();
}

juce::Rectangle<int> TarvolinTooltipWindow::getTipSize (const juce::String& tip)
{
    if (auto* skin = dynamic_cast<TarvolinLookAndFeel*> (&getLookAndFeel()))
    {
        int width = 0, height = 0;
        skin->getTooltipSize (tip, width, height);
        return { width, height };
    }

    // Another look-and-feel: the size its own placement gives the tip.
    const auto bounds = getLookAndFeel().getTooltipBounds (tip, {}, { 0, 0, 1 << 16, 1 << 16 });
    return { bounds.getWidth(), bounds.getHeight() };
}

void TarvolinTooltipWindow::showTip (const juce::String& tip, juce::Component* component, juce::Point<float> mousePosition)
{
    // Repainting before moving ensures the new text is drawn even when the bounds stay the same.
    repaint();

    const auto size = getTipSize (tip);
    // A child can draw only inside its own top-level window, so a hovered component in another
    // window needs the desktop form.
    const auto inOtherWindow = component != nullptr && parent != nullptr
                                && component->getTopLevelComponent() != parent->getTopLevelComponent();

    if (parent != nullptr && ! inOtherWindow)
    {
        if (isOnDesktop())
            removeFromDesktop();

        if (getParentComponent() != parent.getComponent())
            parent->addChildComponent (this);

        // Placed below the component, converted from its parent's coordinates; with no component,
        // the mouse's screen point is converted from desktop coordinates.
        const auto position = component != nullptr
            ? parent->getLocalPoint (component->getParentComponent(),
                                     getTooltipPositionBelow (component->getBounds(), size.getWidth()))
            : parent->getLocalPoint (nullptr, mousePosition.roundToInt());

        setBounds (size.withPosition (position));
    }
    else
    {
        // Leaves the owner before going to the desktop, so it is not shown in both places.
        if (auto* currentParent = getParentComponent())
            currentParent->removeChildComponent (this);

        const auto position = inOtherWindow ? getScreenPositionBelow (*component, size.getWidth())
                                            : mousePosition.roundToInt();
        setBounds (size.withPosition (position));

        // Bounds are set first, so the desktop window appears already in place.
        if (! isOnDesktop())
            addToDesktop (desktopWindowFlags);
    }

    setVisible (true);
    // Brought to the front without taking keyboard focus.
    toFront (false);
}

void TarvolinTooltipWindow::hideTip()
{
    // The timing object hears of every hide first, including those from mouseEnter and the
    // destructor.
    timing.tipHidden();

    if (isOnDesktop())
        removeFromDesktop();

    setVisible (false);
}
