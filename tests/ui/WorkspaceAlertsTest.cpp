// The workspace's questions in the program's real alerts: closing several
// unsaved groups offers four buttons and Escape discards them all, closing
// one lets Escape cancel, and the quick tips take Return and Escape.
#include "support/ImageProbes.h"
#include "support/ModalHelpers.h"
#include "support/PictureResources.h"
#include "support/StorageTestFiles.h"
#include "support/WorkspaceTestBench.h"
#include "ui/dialogs/DesktopUserPrompts.h"
#include "ui/look/TarvolinAlertBox.h"
#include "ui/look/TarvolinLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
/** Answers every alert that comes up with one key, noting its title and its
    buttons left to right, and writing a picture of it when given a name. An
    alert still up seconds later fails the test and is closed, so a broken
    flow cannot hang. */
class AlertAnswerer : private juce::Timer
{
public:
    // Polling starts in the constructor every 20 ms, so the object has to exist before the call
    // that shows an alert. Each answer is given from a timer callback while that call is still
    // waiting.
    explicit AlertAnswerer (juce::KeyPress keyToPress, juce::String pictureName = {})
        : key (keyToPress), picture (std::move (pictureName))   { startTimer (20); }
    // Stopping the timer here means no callback can reach members that are already being
    // destroyed.
    ~AlertAnswerer() override                                                 { stopTimer(); }

    // Each distinct alert adds one entry. The title comes from the alert's name, and the button
    // texts are listed in on-screen order.
    struct Seen { juce::String title; juce::StringArray buttons; };
    std::vector<Seen> seen;

private:
    void timerCallback() override
    {
        // Only an AlertWindow that is currently modal is answered. Any other modal component, or
        // none at all, leaves the tick idle.
        auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());

        if (alert == nullptr)
            return;

        // A SafePointer is set to null once the alert it points to is deleted. The same alert
        // still up on a later tick is therefore not recorded or answered twice, and a new alert
        // always compares unequal.
        if (alert != answered.getComponent())
        {
            answered = alert;
            // This starts the 5000 ms limit that the branch below checks against.
            answeredAt = juce::Time::getMillisecondCounter();

            Seen shown { alert->getName(), {} };
            std::vector<juce::TextButton*> buttons;

            for (auto* child : alert->getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child))
                    buttons.push_back (button);

            // The order of the child components need not match the screen, so sorting by x gives
            // left-to-right order, for example Yes, No, No to all, Cancel.
            std::sort (buttons.begin(), buttons.end(), [] (auto* a, auto* b) { return a->getX() < b->getX(); });

            for (auto* button : buttons)
                shown.buttons.add (button->getButtonText());

            seen.push_back (shown);

            // The picture is taken before the key is sent, so it shows the alert as it first
            // appeared.
            if (picture.isNotEmpty())
                ImageProbes::writePicture (alert->createComponentSnapshot (alert->getLocalBounds()), picture);

            // Calling keyPressed through Component still reaches the alert's own key handling by
            // virtual dispatch, which is what picks the button bound to that key.
            static_cast<juce::Component*> (alert)->keyPressed (key);
        }
        else if (juce::Time::getMillisecondCounter() > answeredAt + 5000)
        {
            // After 5 seconds the alert is failed and closed with -999. That ends its modal wait,
            // so the test goes on instead of hanging.
            ADD_FAILURE() << "the alert \"" << alert->getName() << "\" did not close";
            alert->exitModalState (-999);
        }
    }

    const juce::KeyPress key;
    const juce::String picture;
    // Holds the last alert answered, compared on each tick to tell a new alert from one still
    // showing.
    juce::Component::SafePointer<juce::Component> answered;
    juce::uint32 answeredAt = 0;
};

const juce::KeyPress escape (juce::KeyPress::escapeKey), returnKey (juce::KeyPress::returnKey);

struct WorkspaceAlertsTest : testing::Test
{
    // GTEST_SKIP in SetUp skips the test body, so no workspace is built and no alert is attempted
    // without a display.
    void SetUp() override
    {
        if (! ModalHelpers::hasDisplay())
            GTEST_SKIP() << "real alerts need a display";

        // The workspace is given the desktop prompts, so every question it asks appears as a real
        // alert on screen.
        workspace = std::make_unique<TarvolinWorkspace> (prompts, bench.transport, bench.pool,
                                                         TarvolinWorkspace::Controls {}, bench.userFolder);
    }

    void TearDown() override
    {
        // The workspace is destroyed here, while the bench, the prompts and the look-and-feel it
        // was built with still exist.
        workspace.reset();
    }

    /** Opens a group file and changes the group, so closing it asks. */
    juce::File openChangedGroup (const juce::String& name)
    {
        // The file holds one kick track. Changing that track's drum type afterwards is what makes
        // closing the group ask a question.
        const auto file = bench.writeGroupFile (name + ".vrk", { { "Kick", 20000, false, DrumType::kick } }, {}, name);
        auto* group = workspace->openGroup (file.getFullPathName());
        EXPECT_NE (group, nullptr);
        group->setTrackDrumType (0, DrumType::snare);
        return file;
    }

    PictureResources resources;
    TarvolinLookAndFeel lf;
    // Declared after lf, so it is built after it and destroyed before it. The look-and-feel
    // therefore outlives its installation.
    ModalHelpers::ScopedDefaultLookAndFeel installed { lf };
    WorkspaceTestBench bench;
    DesktopUserPrompts prompts;
    std::unique_ptr<TarvolinWorkspace> workspace;
};

//==============================================================================
TEST_F (WorkspaceAlertsTest, ClosingTwoUnsavedGroupsOffersFourButtonsAndEscapeDiscardsBoth)
{
    // Both groups are written to disk before closing, so their bytes can be compared afterwards;
    // equal bytes show that answering "No to all" saved neither group.
    const auto first = openChangedGroup ("First");
    const auto second = openChangedGroup ("Second");
    const auto firstBytes = StorageTestFiles::load (first), secondBytes = StorageTestFiles::load (second);

    // Built just before the call because closeAllGroups does not return until its alert is
    // answered, and the timer must already be polling by then. The name also records a picture of
    // the alert.
    AlertAnswerer answerer (escape, "workspace-close-several");
    EXPECT_TRUE (workspace->closeAllGroups());

    // Two changed groups bring up a single question, not one per group, because Escape answers "No
    // to all" for every group at once.
    ASSERT_EQ (answerer.seen.size(), 1u) << "one question: Escape answers \"No to all\"";
    EXPECT_EQ (answerer.seen[0].buttons, juce::StringArray ({ "Yes", "No", "No to all", "Cancel" }));
    EXPECT_EQ (workspace->getNumGroups(), 0);
    EXPECT_EQ (StorageTestFiles::load (first), firstBytes);
    EXPECT_EQ (StorageTestFiles::load (second), secondBytes);
}

TEST_F (WorkspaceAlertsTest, ClosingOneUnsavedGroupLetsEscapeCancel)
{
    openChangedGroup ("Only");

    AlertAnswerer answerer (escape);
    // With a single group, Escape means Cancel. closeAllGroups reports false, and the group stays
    // open as the current one at index 0.
    EXPECT_FALSE (workspace->closeAllGroups());

    ASSERT_EQ (answerer.seen.size(), 1u);
    EXPECT_EQ (answerer.seen[0].buttons, juce::StringArray ({ "Yes", "No", "Cancel" }));
    EXPECT_EQ (workspace->getNumGroups(), 1);
    EXPECT_EQ (workspace->getCurrentGroupIndex(), 0);
}

TEST_F (WorkspaceAlertsTest, TheQuickTipsTakeReturnAsProceedAndEscapeAsReturn)
{
    // goOn is the result showAnalysisTips is expected to return for that key.
    struct Case { const char* what; juce::KeyPress key; bool goOn; };
    const Case cases[] = { { "Return", returnKey, true }, { "Escape", escape, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Removing the stored flag makes the tips show again in each case.
        workspace->getPropertiesFile().removeValue (TarvolinWorkspace::analysisTipsKey);

        AlertAnswerer answerer (c.key, "workspace-quick-tips");
        EXPECT_EQ (workspace->showAnalysisTips(), c.goOn);

        ASSERT_EQ (answerer.seen.size(), 1u);
        EXPECT_EQ (answerer.seen[0].title, "Quick Tips");
        EXPECT_EQ (answerer.seen[0].buttons, juce::StringArray ({ "PROCEED", "RETURN" }));
    }
}
}
