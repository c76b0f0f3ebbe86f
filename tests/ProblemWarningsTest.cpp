// The problem warnings: one question per code through the question interface,
// and the real dialog with its check box.
#include "support/ImageProbes.h"
#include "support/ModalHelpers.h"
#include "support/PictureResources.h"
#include "ui/controls/TarvolinCheckBox.h"
#include "ui/dialogs/DesktopUserPrompts.h"
#include "ui/look/TarvolinLookAndFeel.h"
#include "workspace/ProblemWarnings.h"
#include "workspace/TarvolinProblemReport.h"

#include <gtest/gtest.h>

namespace
{
/** Answers every question with OK, ticking the box of the listed titles, and
    writes down what was asked. */
struct RecordingPrompts : UserPrompts
{
    // Every answer picks button 0 and ticks the box only for titles listed in tickTitles.
    Answer ask (const Question& question) override
    {
        asked.push_back (question);
        return { 0, tickTitles.contains (question.title) };
    }

    // None of the tests here should reach these calls, so each one records a failure.
    juce::Array<juce::File> chooseFiles (const FileChoice&) override     { ADD_FAILURE(); return {}; }
    JobOutcome runJob (Job&) override                                     { ADD_FAILURE(); return JobOutcome::notRun; }
    int showMenu (const std::vector<MenuItem>&) override                  { ADD_FAILURE(); return 0; }
    int runDialog (juce::Component&, const juce::String&) override        { ADD_FAILURE(); return 0; }
    bool openWithSystem (const juce::String&) override                    { ADD_FAILURE(); return false; }

    std::vector<Question> asked;
    juce::StringArray tickTitles;
};

using namespace TarvolinProblemReport;

const juce::String checkBoxText ("Don't show this warning again.");

struct ProblemWarningsTest : testing::Test
{
    // The problem list is shared state, so it is cleared before and after every test.
    void SetUp() override       { clear(); }
    void TearDown() override    { clear(); }

    RecordingPrompts prompts;
};

TEST_F (ProblemWarningsTest, AnEmptyListShowsNothing)
{
    // With no problems queued, no question is asked and nothing is switched off.
    EXPECT_TRUE (showWarnings (prompts, {}).isEmpty());
    EXPECT_TRUE (prompts.asked.empty());
}

TEST_F (ProblemWarningsTest, OneDialogPerCodeInCodeOrderWithItsFilesOnePerLine)
{
    addProblem ("/a/kick.wav", tooShortToAnalyse);
    addProblem ("/b/gone.wav", missingFileOther);
    addProblem ("/a/snare.wav", tooShortToAnalyse);
    addProblem ("/c/lost.wav", missingFile);
    addProblem ("", largeGroupWarning);
    addProblem ("/a/tom.wav", tooShortToAnalyse);

    // Even with no box ticked, showing the warnings empties the problem list.
    EXPECT_TRUE (showWarnings (prompts, {}).isEmpty());
    EXPECT_FALSE (hasProblems());

    // Six problems under four codes give four dialogs, one per code, taken in code order rather
    // than the order they were added.
    ASSERT_EQ (prompts.asked.size(), 4u);

    // Codes 2 and 4 share their heading, yet each has its own dialog.
    EXPECT_EQ (prompts.asked[0].title, "The following files appear to be missing.");
    EXPECT_EQ (prompts.asked[0].message, "/c/lost.wav\r\n");
    EXPECT_EQ (prompts.asked[1].title, "The following files appear to be missing.");
    EXPECT_EQ (prompts.asked[1].message, "/b/gone.wav\r\n");
    EXPECT_EQ (prompts.asked[2].title, getMessageForCode (tooShortToAnalyse));
    // Files of one code keep the order they were added, each followed by CRLF.
    EXPECT_EQ (prompts.asked[2].message, "/a/kick.wav\r\n/a/snare.wav\r\n/a/tom.wav\r\n");

    // The large-group warning names no file: an empty line under the heading.
    EXPECT_EQ (prompts.asked[3].title, getMessageForCode (largeGroupWarning));
    EXPECT_EQ (prompts.asked[3].message, "\r\n");

    for (const auto& question : prompts.asked)
    {
        ASSERT_EQ (question.buttons.size(), 1u);
        EXPECT_EQ (question.buttons[0].text, "OK");
        // None of these codes offers a check box, so none of them can be switched off.
        EXPECT_TRUE (question.checkBoxText.isEmpty());
    }
}

TEST_F (ProblemWarningsTest, OnlyTheShortAndLongTrackWarningsCanBeSwitchedOff)
{
    struct Case
    {
        const char* name;
        juce::Array<int> switchedOff;
        std::vector<int> ticked;        // the codes whose box the user ticks
        std::vector<int> shown;         // the codes asked, in order
        juce::Array<int> result;
    };

    // Each case lists the codes already switched off, the codes whose box gets ticked, the codes
    // expected to be asked in order, and the codes expected back as newly switched off, which come
    // in code order whatever the order of ticking.
    const Case cases[] = {
        { "both shown, none ticked",          {},                    {},        { 8, 10 }, {} },
        { "long ticked",                      {},                    { 10 },    { 8, 10 }, { 10 } },
        { "both ticked, in code order",       {},                    { 10, 8 }, { 8, 10 }, { 8, 10 } },
        { "short switched off",               { 8 },                 { 10 },    { 10 },    { 10 } },
        { "both switched off",                { 10, 8 },             {},        {},        {} },
        { "other codes cannot be switched off", { 3, 9 },            {},        { 3, 8, 9, 10 }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        clear();
        RecordingPrompts recording;

        addProblem ("/long.wav", longTracksWarning);
        addProblem ("/short.wav", shortTracksWarning);

        // Only the last case adds these two problems, so codes 3 and 9 have entries; listing them
        // as switched off must not hide them.
        if (c.switchedOff.contains (3))
        {
            addProblem ("/broken.wav", unreadableFile);
            addProblem ("/tiny.wav", tooShortToAnalyse);
        }

        for (int code : c.ticked)
            recording.tickTitles.add (getMessageForCode (code));

        EXPECT_EQ (showWarnings (recording, c.switchedOff), c.result);
        // Entries for switched-off codes are removed from the list without being shown.
        EXPECT_FALSE (hasProblems()) << "switched-off entries are dropped unseen";

        ASSERT_EQ (recording.asked.size(), c.shown.size());

        for (size_t i = 0; i < c.shown.size(); ++i)
        {
            const int code = c.shown[i];
            EXPECT_EQ (recording.asked[i].title, getMessageForCode (code));
            // Only codes 8 and 10 carry the check box text.
            EXPECT_EQ (recording.asked[i].checkBoxText, code == 8 || code == 10 ? checkBoxText : juce::String());
        }
    }
}

//==============================================================================
TEST_F (ProblemWarningsTest, TheRealDialogTicksItsBoxAndClosesWithOK)
{
    if (! ModalHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";

    PictureResources resources;
    TarvolinLookAndFeel lf;
    ModalHelpers::ScopedDefaultLookAndFeel installed (lf);
    DesktopUserPrompts desktop;

    // Two files under one code must still give a single dialog.
    addProblem ("/home/engineer/sessions/live at the roundhouse/Kick In.wav", longTracksWarning);
    addProblem ("/home/engineer/sessions/live at the roundhouse/Overheads L.wav", longTracksWarning);

    juce::String title;
    bool wasTickedBeforeOK = false;

    // Runs once the alert is modal: it ticks the box, then posts the rest, so the box's state is
    // read and OK is pressed after the click has been handled.
    ModalHelpers::WhenModal whenShown ([&] (juce::Component& alert)
    {
        title = alert.getName();
        auto* box = ModalHelpers::findChild<TarvolinCheckBox> (alert);
        ASSERT_NE (box, nullptr);
        box->triggerClick();

        juce::MessageManager::callAsync ([&alert, box, &wasTickedBeforeOK]
        {
            wasTickedBeforeOK = box->getToggleState();
            ImageProbes::writePicture (ImageProbes::snapshot (alert), "problem-warning");

            if (auto* ok = ModalHelpers::findButton (alert, "OK"))
                ok->triggerClick();
        });
    });

    // The ticked box makes showWarnings return the long-track code as switched off.
    EXPECT_EQ (showWarnings (desktop, {}), juce::Array<int> { longTracksWarning });
    EXPECT_TRUE (whenShown.hasRun());
    EXPECT_TRUE (wasTickedBeforeOK);
    EXPECT_EQ (title, getMessageForCode (longTracksWarning));
    EXPECT_FALSE (hasProblems());
}
}
