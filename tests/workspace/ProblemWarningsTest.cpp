// The problem list shown as warnings, through the scripted user: one dialog
// per code, files in report order, the check box on codes 8 and 10 only.
#include "engine/files/TarvolinProblemReport.h"
#include "support/ScriptedPrompts.h"
#include "workspace/ProblemWarnings.h"

#include <gtest/gtest.h>

namespace
{
using namespace TarvolinProblemReport;

constexpr auto dontShowAgain = "Don't show this warning again.";

struct ProblemWarningsTest : testing::Test
{
    void SetUp() override       { clear(); }
    void TearDown() override    { clear(); }

    ScriptedPrompts prompts;
};

// With no problems on record, showWarnings asks nothing and returns an empty array.
TEST_F (ProblemWarningsTest, AnEmptyListShowsNothing)
{
    EXPECT_TRUE (showWarnings (prompts, {}).isEmpty());
    EXPECT_TRUE (prompts.getQuestions().empty());
}

// Dialogs keep the order the files were added in, not alphabetical order: b is added before a and
// so is listed first.
TEST_F (ProblemWarningsTest, FilesOfOneCodeShareOneDialogInReportOrder)
{
    addProblem ("/b.wav", tooShortToAnalyse);
    addProblem ("/a.wav", tooShortToAnalyse);
    addProblem ("/c.wav", tooShortToAnalyse);

    EXPECT_TRUE (showWarnings (prompts, {}).isEmpty());

    ASSERT_EQ (prompts.getQuestions().size(), 1u);
    const auto& question = prompts.getQuestions()[0].question;
    EXPECT_EQ (question.title, getMessageForCode (tooShortToAnalyse));
    // Each file name is followed by "\r\n", including the last one, so three files give three line
    // ends.
    EXPECT_EQ (question.message, "/b.wav\r\n/a.wav\r\n/c.wav\r\n");
    ASSERT_EQ (question.buttons.size(), 1u);
    EXPECT_EQ (question.buttons[0].text, "OK");
    EXPECT_TRUE (question.checkBoxText.isEmpty());
    // showWarnings empties the shared list even for a code with no check box.
    EXPECT_FALSE (hasProblems()) << "the list is emptied";
}

TEST_F (ProblemWarningsTest, ASwitchedOffCodeIsSkippedUnseenAndGoneAfterwards)
{
    addProblem ("/short.wav (12.5secs)", shortTracksWarning);
    addProblem ("/long.wav (700secs)", longTracksWarning);
    // answerNext (0) answers the only dialog that is shown, the one for the long tracks.
    prompts.answerNext (0);

    // The second argument lists the codes that are switched off; the short-track code is skipped
    // without a dialog.
    EXPECT_TRUE (showWarnings (prompts, { shortTracksWarning }).isEmpty());

    ASSERT_EQ (prompts.getQuestions().size(), 1u);
    const auto& question = prompts.getQuestions()[0].question;
    EXPECT_EQ (question.title, getMessageForCode (longTracksWarning));
    EXPECT_EQ (question.checkBoxText, dontShowAgain);
    EXPECT_FALSE (hasProblems());
    // A skipped code's files are removed from the list, not left for a later call.
    EXPECT_TRUE (getFilesWithCode (shortTracksWarning).isEmpty());
}

// The result of showWarnings holds the codes whose box the user ticked.
TEST_F (ProblemWarningsTest, TickingTheBoxOfCode10ReturnsIt)
{
    addProblem ("/long.wav (700secs)", longTracksWarning);
    prompts.pressNext ("OK", true);

    EXPECT_EQ (showWarnings (prompts, {}), juce::Array<int> { longTracksWarning });
}

// The two codes have the same title text, but each code still gets its own dialog, and each lists
// only its own file.
TEST_F (ProblemWarningsTest, CodesWithOneMessageStillGetADialogEach)
{
    addProblem ("/missing.wav", missingFile);
    addProblem ("/other/missing.wav", missingFileOther);

    showWarnings (prompts, {});

    ASSERT_EQ (prompts.getQuestions().size(), 2u);
    EXPECT_EQ (prompts.getQuestions()[0].question.title, "The following files appear to be missing.");
    EXPECT_EQ (prompts.getQuestions()[1].question.title, "The following files appear to be missing.");
    EXPECT_EQ (prompts.getQuestions()[0].question.message, "/missing.wav\r\n");
    EXPECT_EQ (prompts.getQuestions()[1].question.message, "/other/missing.wav\r\n");
}

TEST_F (ProblemWarningsTest, AnEmptyNameIsALineOfItsOwn)
{
    addProblem ("", largeGroupWarning);

    showWarnings (prompts, {});

    ASSERT_EQ (prompts.getQuestions().size(), 1u);
    EXPECT_EQ (prompts.getQuestions()[0].question.title, getMessageForCode (largeGroupWarning));
    // An empty name still adds its "\r\n", so the message is one blank line.
    EXPECT_EQ (prompts.getQuestions()[0].question.message, "\r\n");
}

TEST_F (ProblemWarningsTest, OnlyTheShortAndLongTrackWarningsCanBeSwitchedOffAndComeBackInCodeOrder)
{
    struct Case
    {
        const char* name;
        juce::Array<int> switchedOff;
        juce::Array<int> ticked;        // the codes whose box the user ticks
        std::vector<Code> shown;        // the codes asked, in order
        juce::Array<int> result;
    };

    // The boxes are ticked in the order 10, 8, but the result comes back as { 8, 10 }; codes 3 and
    // 9 in the switched-off list are ignored, so all four dialogs still show.
    const Case cases[] = {
        { "both ticked",                        {},         { 10, 8 },
          { unreadableFile, shortTracksWarning, tooShortToAnalyse, longTracksWarning }, { 8, 10 } },
        { "both switched off",                  { 10, 8 },  {},
          { unreadableFile, tooShortToAnalyse }, {} },
        { "other codes cannot be switched off", { 3, 9 },   { 8 },
          { unreadableFile, shortTracksWarning, tooShortToAnalyse, longTracksWarning }, { 8 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // SetUp runs only once for the whole loop, so each case clears the shared list and uses
        // fresh prompts of its own.
        clear();
        ScriptedPrompts scripted;

        // Files are added in an order that differs from the code order, so the checks below show
        // that dialogs follow the codes.
        addProblem ("/long.wav (700secs)", longTracksWarning);
        addProblem ("/short.wav (12.5secs)", shortTracksWarning);
        addProblem ("/broken.wav", unreadableFile);
        addProblem ("/tiny.wav", tooShortToAnalyse);

        // The script has one press of OK per expected dialog, and ticks the box only for the codes
        // in the case's ticked list.
        for (auto code : c.shown)
            scripted.pressNext ("OK", c.ticked.contains (code));

        EXPECT_EQ (showWarnings (scripted, c.switchedOff), c.result);
        EXPECT_FALSE (hasProblems());

        // The number of questions equals the number of shown codes, so a switched-off code was
        // never asked.
        ASSERT_EQ (scripted.getQuestions().size(), c.shown.size());

        for (size_t i = 0; i < c.shown.size(); ++i)
        {
            const auto code = c.shown[i];
            EXPECT_EQ (scripted.getQuestions()[i].question.title, getMessageForCode (code));
            // Only the short-track and long-track dialogs carry the check box; every other dialog
            // has empty check-box text.
            EXPECT_EQ (scripted.getQuestions()[i].question.checkBoxText,
                       code == shortTracksWarning || code == longTracksWarning ? juce::String (dontShowAgain) : juce::String());
        }
    }
}
}
