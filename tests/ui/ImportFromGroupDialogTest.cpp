// The import-from-group dialog: ticks kept per track index of the source
// group (removed tracks included), rows and boxes that tick, and the answers
// of its two buttons, headless and in the program's real dialog window.
#include "BrowserTestBench.h"
#include "support/ImageProbes.h"
#include "support/ModalHelpers.h"
#include "support/PictureResources.h"
#include "ui/browser/FileBrowserTrackImportComponent.h"
#include "ui/browser/FileBrowserTrackImportCustomComponent.h"
#include "ui/dialogs/DesktopUserPrompts.h"
#include "ui/look/TarvolinLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using Flags = std::vector<bool>;

/** Twelve tracks, t1 and t4 removed: ten rows, more than the list shows. */
std::vector<BrowserTestBench::KitTrack> twelveTracks()
{
    std::vector<BrowserTestBench::KitTrack> kit;

    for (int i = 0; i < 12; ++i)
    {
        BrowserTestBench::KitTrack track;
        track.fileName = "t" + juce::String (i) + ".wav";
        track.type = i == 0 ? DrumType::kick : DrumType::other;
        track.removed = i == 1 || i == 4;
        kit.push_back (track);
    }

    return kit;
}

struct ImportFromGroupDialog : testing::Test
{
    void SetUp() override
    {
        source = b.workspace.createGroupFromFile (b.writeKit ("source.vrk", twelveTracks()).getFullPathName());
        ASSERT_NE (source, nullptr);
        ASSERT_EQ (source->getNumTracks(), 12);
        ASSERT_EQ (source->getNumActiveTracks(), 10);
        dialog = std::make_unique<FileBrowserTrackImportComponent> (source.get());
    }

    FileBrowserTrackImportCustomComponent* row (int r)
    {
        return dynamic_cast<FileBrowserTrackImportCustomComponent*> (dialog->getTable().getCellComponent (1, r));
    }

    /** Every visible row shows its track's tick. */
    void expectRowsFollowTheFlags()
    {
        const auto flags = dialog->getImportFlags();

        for (int r = 0; r < dialog->getNumRows(); ++r)
        {
            if (auto* component = row (r))
            {
                SCOPED_TRACE (r);
                const bool ticked = flags[(size_t) source->getTrackAtOrderPosition (r)];
                EXPECT_EQ (component->isTrackTicked(), ticked);
                EXPECT_EQ (component->getTickBox().getToggleState(), ticked);
            }
        }
    }

    PictureResources pictures;     // before the dialog, which loads them
    BrowserTestBench b;
    std::unique_ptr<Group> source;
    std::unique_ptr<FileBrowserTrackImportComponent> dialog;
};

TEST_F (ImportFromGroupDialog, TicksAreKeptPerTrackIndexAndSurviveScrolling)
{
    EXPECT_EQ (dialog->getNumRows(), 10);
    EXPECT_EQ (dialog->getImportFlags(), Flags (12, false));

    ASSERT_NE (row (0), nullptr);
    EXPECT_EQ (row (0)->getName(), "t0.wav");
    EXPECT_EQ (row (1)->getName(), "t2.wav") << "a removed track has no row";
    EXPECT_EQ (row (0)->getTooltip(), "t0.wav");

    // The type shows, and cannot be changed here.
    EXPECT_EQ (row (0)->getDrumTypeSelector().getText(), "Kick");
    EXPECT_FALSE (row (0)->getDrumTypeSelector().isEnabled());

    // A click on the row, and on its box.
    row (1)->mouseDown (BrowserTestBench::mouseEvent (*row (1), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                                      { 100.0f, 20.0f }));
    row (3)->getTickBox().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    Flags expected (12, false);
    expected[2] = true;     // row 1
    expected[5] = true;     // row 3
    EXPECT_EQ (dialog->getImportFlags(), expected);
    expectRowsFollowTheFlags();

    // Clicked once more, the box unticks.
    row (3)->getTickBox().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    expected[5] = false;
    EXPECT_EQ (dialog->getImportFlags(), expected);

    // Away and back: the rows are reused for other tracks meanwhile.
    dialog->getTable().scrollToEnsureRowIsOnscreen (9);
    row (9)->mouseDown (BrowserTestBench::mouseEvent (*row (9), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    expected[11] = true;
    expectRowsFollowTheFlags();
    dialog->getTable().scrollToEnsureRowIsOnscreen (0);
    expectRowsFollowTheFlags();
    EXPECT_TRUE (row (1)->isTrackTicked());
    EXPECT_EQ (dialog->getImportFlags(), expected);
}

TEST_F (ImportFromGroupDialog, TheButtonsAnswerTheDialogsModalLoop)
{
    for (auto* button : { &dialog->getCancelButton(), &dialog->getImportButton() })
    {
        SCOPED_TRACE (button->getButtonText());
        juce::Component window;
        int result = -1;
        window.enterModalState (false, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }));
        dialog->setDialogWindow (&window);

        dialog->buttonClicked (button);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        EXPECT_EQ (result, button == &dialog->getImportButton() ? 1 : 0);
    }

    // Nothing ticked: an Import imports nothing.
    EXPECT_EQ (dialog->getImportFlags(), Flags (12, false));

    // Without a group the list is empty.
    FileBrowserTrackImportComponent empty (nullptr);
    EXPECT_EQ (empty.getNumRows(), 0);
    EXPECT_TRUE (empty.getImportFlags().empty());
}

TEST_F (ImportFromGroupDialog, InTheProgramsDialogWindow)
{
    if (! ModalHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display for the dialog window";

    // As in the program: every window draws with the skin.
    TarvolinLookAndFeel lf;
    juce::LookAndFeel::setDefaultLookAndFeel (&lf);

    DesktopUserPrompts prompts;
    int answer = -1;

    {
        ModalHelpers::WhenModal tick ([this] (juce::Component&)
        {
            row (2)->getTickBox().triggerClick();
            row (0)->getTickBox().triggerClick();
            juce::Timer::callAfterDelay (100, [this] { dialog->getImportButton().triggerClick(); });
        });

        answer = prompts.runDialog (*dialog, "Import From Group (source.vrk)", juce::Colour (0xFFD3D3D3));
        EXPECT_TRUE (tick.hasRun());
    }

    EXPECT_EQ (answer, 1);
    Flags expected (12, false);
    expected[0] = true;
    expected[3] = true;
    EXPECT_EQ (dialog->getImportFlags(), expected);

    // The window let go of the dialog, which still shows the ticks.
    ImageProbes::writePicture (dialog->createComponentSnapshot (dialog->getLocalBounds(), true, 1.0f), "import-from-group");

    {
        ModalHelpers::WhenModal cancel ([this] (juce::Component&) { dialog->getCancelButton().triggerClick(); });
        EXPECT_EQ (prompts.runDialog (*dialog, "Import From Group (source.vrk)", juce::Colour (0xFFD3D3D3)), 0);
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
}
