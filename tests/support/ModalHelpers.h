#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Helpers for tests that drive real modal windows under Xvfb. */
namespace ModalHelpers
{
    /** Runs the action on the first component that becomes modal, from the
        message loop that the modal window runs. Should the window still be
        modal a few seconds after the action, the test fails and the window is
        closed with -999, so a broken test cannot hang. */
    class WhenModal : private juce::Timer
    {
    public:
        explicit WhenModal (std::function<void (juce::Component&)> actionToRun)
            : action (std::move (actionToRun))
        {
            startTimer (20);
        }

        ~WhenModal() override   { stopTimer(); }

        bool hasRun() const     { return ran; }

    private:
        void timerCallback() override
        {
            // An action that runs the message loop itself may see this timer again.
            if (acting)
                return;

            auto* modal = juce::Component::getCurrentlyModalComponent();

            if (! ran)
            {
                if (modal == nullptr)
                    return;

                ran = true;
                target = modal;
                {
                    const juce::ScopedValueSetter<bool> whileActing (acting, true);
                    action (*modal);
                }
                startTime = juce::Time::getMillisecondCounter();
                return;
            }

            if (target != nullptr && target->isCurrentlyModal (false)
                 && juce::Time::getMillisecondCounter() > startTime + 5000)
            {
                ADD_FAILURE() << "the modal window did not close";
                target->exitModalState (-999);
                stopTimer();
            }
        }

        std::function<void (juce::Component&)> action;
        bool ran = false, acting = false;
        juce::Component::SafePointer<juce::Component> target;
        juce::uint32 startTime = 0;
    };

    /** The first child of the given type (searched depth first), or nullptr. */
    template <typename Type>
    Type* findChild (juce::Component& parent, const std::function<bool (Type&)>& matches = nullptr)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* typed = dynamic_cast<Type*> (child))
                if (matches == nullptr || matches (*typed))
                    return typed;

            if (auto* found = findChild<Type> (*child, matches))
                return found;
        }

        return nullptr;
    }

    /** The text button with this text, or nullptr. */
    inline juce::TextButton* findButton (juce::Component& parent, const juce::String& text)
    {
        return findChild<juce::TextButton> (parent, [&] (juce::TextButton& b) { return b.getButtonText() == text; });
    }

    /** Makes the look-and-feel the desktop's default while it lives; resets it before it goes. */
    class ScopedDefaultLookAndFeel
    {
    public:
        explicit ScopedDefaultLookAndFeel (juce::LookAndFeel& lf)   { juce::LookAndFeel::setDefaultLookAndFeel (&lf); }
        ~ScopedDefaultLookAndFeel()                                 { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

        JUCE_DECLARE_NON_COPYABLE (ScopedDefaultLookAndFeel)
    };

    /** A small window of this process holding the keyboard focus, as the
        program's main window does: the framework closes popup menus at once
        while no window of the process has it. */
    class FocusedWindow : public juce::Component
    {
    public:
        FocusedWindow()
        {
            setBounds (0, 0, 40, 40);
            addToDesktop (0);
            setVisible (true);
            toFront (true);
        }

        void paint (juce::Graphics& g) override     { g.fillAll (juce::Colours::black); }
    };

    inline bool hasDisplay()    { return std::getenv ("DISPLAY") != nullptr; }
}
