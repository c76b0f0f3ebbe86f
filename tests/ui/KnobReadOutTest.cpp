/*
 * Tests the knob's percentage read-out label: the fade it runs after a value change and the text
 * editor that can be opened on it. The first test drives the fade by calling fadeStep() directly.
 * Each step lowers the text alpha by 3 from 255, and the label hides on the 84th. The fixture puts
 * a knob and its read-out in a window, because editing needs keyboard focus. The read-out listens
 * to the knob, and a counter records every text the label commits. The tests open the editor, type
 * into it, press Return or Escape, and check what was committed and that the fade resumes.
 */
#include "support/TestMouseEvents.h"
#include "support/ModalHelpers.h"
#include "support/TestWindow.h"
#include "ui/controls/TarvolinKnobComponent.h"
#include "ui/controls/TarvolinKnobTooltip.h"

#include <gtest/gtest.h>

namespace
{
struct TextChangeCounter : juce::Label::Listener
{
    // Each committed text is recorded, so an empty list means nothing was committed.
    void labelTextChanged (juce::Label* label) override    { texts.add (label->getText()); }
    juce::StringArray texts;
};

TEST (KnobReadOut, FadesOutAndHidesOnThe84thStep)
{
    TarvolinKnobTooltip readOut;
    juce::Slider knob;
    // A value of 2.5 in a range of 0 to 5 reads as "50%".
    knob.setRange (0.0, 5.0);
    knob.setValue (2.5, juce::dontSendNotification);

    // The label is hidden first, so the test shows that a value change makes it visible.
    readOut.setVisible (false);
    readOut.sliderValueChanged (&knob);
    EXPECT_TRUE (readOut.isVisible());
    EXPECT_EQ (readOut.getText(), "50%");

    for (int step = 1; step <= 83; ++step)
    {
        readOut.fadeStep();
        const auto alpha = readOut.findColour (juce::Label::textColourId).getAlpha();
        // After step s the alpha is 255 - 3s. Step 1 gives 252 and step 83 gives 6, still visible.
        ASSERT_EQ (alpha, 255 - 3 * step) << "step " << step;
        ASSERT_TRUE (readOut.isVisible()) << "step " << step;
    }

    // 255 - 3 × 84 would be 3, but the 84th step hides the label and the text alpha reads 0.
    readOut.fadeStep();
    EXPECT_FALSE (readOut.isVisible());
    EXPECT_EQ (readOut.getTextAlpha(), 0);

    // Hidden, the counter keeps wrapping without ever showing the label.
    for (int step = 0; step < 200; ++step)
        readOut.fadeStep();

    EXPECT_FALSE (readOut.isVisible());

    // A new value shows it again from full alpha.
    knob.setValue (5.0, juce::dontSendNotification);
    // One step after a new value gives an alpha of 252, so the fade restarted from 255.
    readOut.sliderValueChanged (&knob);
    readOut.fadeStep();
    EXPECT_TRUE (readOut.isVisible());
    EXPECT_EQ (readOut.getText(), "100%");
    EXPECT_EQ (readOut.findColour (juce::Label::textColourId).getAlpha(), 252);
}

//==============================================================================
// Editing needs the keyboard focus, so the read-out lies in a window.
struct KnobReadOutEditing : testing::Test
{
    void SetUp() override
    {
        if (! ModalHelpers::hasDisplay())
            GTEST_SKIP() << "needs a display";

        window = std::make_unique<TestWindow> (200, 100);
        knob.setRange (0.0, 5.0);
        knob.setValue (1.5, juce::dontSendNotification);
        knob.setKnobMode (true);
        // The read-out listens to the knob, so a setValue that sends a notification reaches it.
        knob.addListener (&readOut);
        readOut.addListener (&counter);
        window->getContent().addAndMakeVisible (knob);
        window->getContent().addAndMakeVisible (readOut);
        knob.setBounds (0, 0, 100, 100);
        readOut.setBounds (120, 40, 40, 20);
        // The read-out starts showing 1.5 of 5, that is "30%", the text Escape and an uncommitted
        // edit fall back to.
        readOut.sliderValueChanged (&knob);
    }

    void TearDown() override
    {
        // Listeners are removed before the window and its children are destroyed.
        knob.removeListener (&readOut);
        readOut.removeListener (&counter);
        window.reset();
    }

    juce::TextEditor& openByDoubleClick()
    {
        // A double-click (click count 2) at the centre of the 100 × 100 knob. The returned editor
        // is dereferenced without a check, so the click must have opened it.
        knob.mouseDoubleClick (TestMouseEvents::make (knob, { 50.0f, 50.0f }, TestMouseEvents::left(), 2));
        return *readOut.getCurrentTextEditor();
    }

    void type (const juce::String& text)
    {
        // Inserting at the caret goes through the editor's input filter, as typed text would.
        readOut.getCurrentTextEditor()->insertTextAtCaret (text);
    }

    void press (int keyCode)
    {
        readOut.getCurrentTextEditor()->keyPressed (juce::KeyPress (keyCode));
        TestWindow::pump (50);   // the editor reports return and escape asynchronously
    }

    /** Within two steps of the end of editing the fade runs again, from full alpha. */
    void expectFadeResumes()
    {
        readOut.fadeStep();
        readOut.fadeStep();
        EXPECT_TRUE (readOut.isVisible());
        // One of the two steps may be spent restarting the fade, so an alpha of either 255 - 3 or
        // 255 - 6 is accepted.
        EXPECT_TRUE (readOut.getTextAlpha() == 252 || readOut.getTextAlpha() == 249) << (int) readOut.getTextAlpha();
    }

    std::unique_ptr<TestWindow> window;
    TarvolinKnobTooltip readOut;
    TarvolinKnobComponent knob { 39.0f, &readOut, true };
    TextChangeCounter counter;
};

TEST_F (KnobReadOutEditing, DoubleClickOnTheKnobOpensTheEditor)
{
    // The label is hidden at alpha 40 beforehand, so opening the editor must show it at full alpha
    // with the fade stopped.
    knob.setValue (2.5, juce::dontSendNotification);
    readOut.setVisible (false);
    readOut.setTextAlpha (40);

    openByDoubleClick();
    EXPECT_TRUE (readOut.isVisible());
    EXPECT_TRUE (readOut.isBeingEdited());
    EXPECT_EQ (readOut.getText(), "50%");
    EXPECT_EQ (readOut.getTextAlpha(), 255);
    EXPECT_FALSE (readOut.isFading());
    EXPECT_TRUE (counter.texts.isEmpty()) << "set without notification";
}

TEST_F (KnobReadOutEditing, TypingIsRestrictedToFourDigitsOrPercent)
{
    struct Case
    {
        const char* typed;
        const char* kept;
    };

    // A "%" ends the input ("100%5" keeps "100%"). Letters are dropped ("a1b2" keeps "12"), and so
    // are sign and point ("-3.5" keeps "35").
    const Case cases[] = { { "100%", "100%" }, { "100%5", "100%" }, { "a1b2", "12" }, { "-3.5", "35" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        auto& editor = openByDoubleClick();
        editor.selectAll();
        type (c.typed);
        EXPECT_EQ (editor.getText(), c.kept);
        // Closing with true discards the editor's contents, so each case starts from a fresh
        // editor and nothing is committed.
        readOut.hideEditor (true);
    }
}

TEST_F (KnobReadOutEditing, ValueChangeWhileEditingClosesWithoutCommit)
{
    openByDoubleClick();
    type ("77");
    ASSERT_TRUE (readOut.isBeingEdited());

    // A value change sent synchronously while editing closes the editor without committing. It
    // shows the new value, "50%", and restarts the fade at full alpha.
    knob.setValue (2.5, juce::sendNotificationSync);

    EXPECT_FALSE (readOut.isBeingEdited());
    EXPECT_EQ (readOut.getText(), "50%");
    EXPECT_TRUE (counter.texts.isEmpty());
    EXPECT_EQ (readOut.getTextAlpha(), 255);
    EXPECT_TRUE (readOut.isFading());
}

TEST_F (KnobReadOutEditing, EscapeDiscardsAndTheFadeResumes)
{
    openByDoubleClick();
    type ("77");
    readOut.fadeStep();
    EXPECT_FALSE (readOut.isFading()) << "the fade stands still while editing";

    press (juce::KeyPress::escapeKey);
    EXPECT_FALSE (readOut.isBeingEdited());
    // The label falls back to the value the fixture set, 1.5 of 5.
    EXPECT_EQ (readOut.getText(), "30%");
    EXPECT_TRUE (counter.texts.isEmpty());

    expectFadeResumes();
}

TEST_F (KnobReadOutEditing, ReturnCommitsTheTypedText)
{
    openByDoubleClick();
    type ("45%");
    press (juce::KeyPress::returnKey);

    EXPECT_FALSE (readOut.isBeingEdited());
    EXPECT_EQ (counter.texts, juce::StringArray ("45%"));
}

TEST_F (KnobReadOutEditing, ClickOpenedEditorSurvivesTheFade)
{
    // Fade part of the way, then click the label itself.
    for (int step = 0; step < 60; ++step)
        readOut.fadeStep();

    // After 60 steps the alpha is 255 - 180 = 75, so the label is still visible to be clicked.
    ASSERT_TRUE (readOut.isVisible());
    // The click lands inside the read-out's 40 × 20 bounds.
    const auto click = TestMouseEvents::make (readOut, { 20.0f, 10.0f }, TestMouseEvents::left());
    auto& label = static_cast<juce::Component&> (readOut);
    label.mouseDown (click);
    label.mouseUp (click);
    ASSERT_TRUE (readOut.isBeingEdited());

    readOut.getCurrentTextEditor()->selectAll();
    type ("42");

    // 100 steps is more than the 84 that would hide an idle label. While editing, the label must
    // stay visible.
    for (int step = 0; step < 100; ++step)
        readOut.fadeStep();

    EXPECT_TRUE (readOut.isVisible());
    EXPECT_TRUE (readOut.isBeingEdited());
    EXPECT_TRUE (counter.texts.isEmpty()) << "nothing is committed before return";
    // The label still shows the old value while the editor holds "42".
    EXPECT_EQ (readOut.getText(), "30%");

    press (juce::KeyPress::returnKey);
    EXPECT_EQ (counter.texts, juce::StringArray ("42"));

    expectFadeResumes();
}
}
