// A flow as the workspace writes one: it asks, gets the scripted answer, runs
// a job in place and acts on its outcome; and the scripted user fails a test
// that asks what it was not told to answer.
#include "engine/model/Group.h"
#include "engine/storage/TarvolinFormatReader.h"
#include "support/ScriptedPrompts.h"
#include "support/StorageTestFiles.h"
#include "support/TemporaryFolder.h"
#include "workspace/SaveAsTrackThread.h"
#include "workspace/SaveTrackThread.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>   // a dialog's content, for the dialog queue only

namespace
{
// Result values the close flow compares against: Cancel carries escapeKey, so the Escape case in
// OtherAnswersTakeOtherPaths scripts cancelAnswer directly with answerNext.
enum { saveAnswer = 1, discardAnswer = 2, cancelAnswer = 0 };

/** Closing a modified group, shaped like the workspace's flow: ask, save in
    place when the user says so, tell them when the save failed. Returns
    false when the group stays open. */
bool closeGroup (UserPrompts& prompts, Group& group)
{
    // An unmodified group closes without a question, so nothing is recorded in the prompts and
    // nothing is saved.
    if (! group.isModified())
        return true;

    const auto answer = prompts.ask ({ "Tarvolin", "Save changes to " + group.getName() + "?",
                                       { { "Save", saveAnswer, UserPrompts::Key::returnKey },
                                         { "Discard", discardAnswer, UserPrompts::Key::none },
                                         { "Cancel", cancelAnswer, UserPrompts::Key::escapeKey } },
                                       {} });

    // Cancel keeps the group open and leaves it modified; any other result that is not saveAnswer,
    // such as discardAnswer, falls through to return true without saving.
    if (answer.result == cancelAnswer)
        return false;

    if (answer.result == saveAnswer)
    {
        // The job is a local run in place by runJob, so its failure message can still be read
        // after runJob returns.
        SaveTrackThread job (group);

        // Any outcome other than completed, including cancelled, keeps the group open after a
        // warning with the job's own message; AFailedJobIsReportedWithItsMessage checks that this
        // warning is recorded as the second question.
        if (prompts.runJob (job) != JobOutcome::completed)
        {
            prompts.warn (job.getFailureMessage());
            return false;
        }
    }

    return true;
}

// Each test gets its own temporary folder and a time-slice thread handed to Group; the thread is
// declared after the folder, so it is destroyed before it.
struct ScriptedPromptsTest : testing::Test
{
    // Builds a one-track group whose storage file is fully written (samples, overviews and
    // trailer) with the same 20000 given to makeTrack and to writeTrackSamples, so a later save
    // has a complete file to update.
    std::unique_ptr<Group> makeModifiedGroup()
    {
        auto group = std::make_unique<Group> ("", thread, nullptr, nullptr, temp.getFolder());
        group->insertTrack (StorageTestFiles::makeTrack ("/drums/kick.wav", 20000, false, 0), DrumType::kick, 1);
        const auto& path = group->getStoragePath();
        EXPECT_TRUE (group->writeTrackSamples (path, 0, 0, 0, 20000));
        EXPECT_TRUE (group->writeTrackOverviews (path, 0, 0));
        EXPECT_TRUE (group->writeStorageTrailer (path));
        // The name is set only after the trailer is written, so the file holds "Drums" only if a
        // save runs, which the first test reads back.
        group->setName ("Drums");
        group->setModified (true);
        return group;
    }

    TemporaryFolder temp;
    juce::TimeSliceThread thread { "read-ahead test" };
};

TEST_F (ScriptedPromptsTest, AFlowAsksGetsTheScriptedAnswerAndRunsItsJobInPlace)
{
    auto group = makeModifiedGroup();
    ScriptedPrompts prompts;
    // pressNext scripts the answer by button label; the label is matched against the buttons of
    // whatever question is asked next.
    prompts.pressNext ("Save");

    EXPECT_TRUE (closeGroup (prompts, *group));

    ASSERT_EQ (prompts.getQuestions().size(), 1u);
    const auto& asked = prompts.getQuestions()[0];
    EXPECT_EQ (asked.question.message, "Save changes to Drums?");
    EXPECT_EQ (asked.answer.result, (int) saveAnswer);

    ASSERT_EQ (prompts.getJobs().size(), 1u);
    const auto& job = prompts.getJobs()[0];
    // The title carries the storage path, and an in-place save is not cancellable, unlike the
    // save-as job in AScriptedCancelStopsACancellableJob.
    EXPECT_EQ (job.title, "Saving Track " + group->getStoragePath());
    EXPECT_FALSE (job.canCancel);
    EXPECT_EQ (job.outcome, JobOutcome::completed);
    EXPECT_EQ (job.progress.back(), 1.0);

    // The job really ran: the group's file holds its new name.
    EXPECT_FALSE (group->isModified());
    // Reads the name back from the file on disk rather than from the object, so this passes only
    // if the job really wrote it.
    TarvolinFormatReader reader (juce::File (group->getStoragePath()).createInputStream().release());
    EXPECT_EQ (reader.getGroupName(), "Drums");
}

TEST_F (ScriptedPromptsTest, OtherAnswersTakeOtherPaths)
{
    struct Case { const char* name; int result; bool closes; };

    // Neither answer is Save, so no job may be recorded and the group stays modified whether or
    // not it closes.
    for (const auto& c : { Case { "Escape", cancelAnswer, false }, Case { "Discard", discardAnswer, true } })
    {
        SCOPED_TRACE (c.name);
        auto group = makeModifiedGroup();
        ScriptedPrompts prompts;
        prompts.answerNext (c.result);

        EXPECT_EQ (closeGroup (prompts, *group), c.closes);
        EXPECT_TRUE (prompts.getJobs().empty());
        EXPECT_TRUE (group->isModified());
    }
}

TEST_F (ScriptedPromptsTest, AFailedJobIsReportedWithItsMessage)
{
    auto group = makeModifiedGroup();
    // A storage path inside a folder that does not exist makes the in-place save fail, and the
    // failure message names the file.
    group->setStoragePath (temp.getChildFile ("no such folder").getChildFile ("gone.vrk").getFullPathName());
    ScriptedPrompts prompts;
    prompts.pressNext ("Save");

    EXPECT_FALSE (closeGroup (prompts, *group));

    ASSERT_EQ (prompts.getJobs().size(), 1u);
    EXPECT_EQ (prompts.getJobs()[0].outcome, JobOutcome::failed);

    // The warning needed no script: it has one button and nothing to choose.
    ASSERT_EQ (prompts.getQuestions().size(), 2u);
    // The warning is recorded like a question, after the save question, and carries the job's
    // failure message unchanged.
    const auto& warning = prompts.getQuestions()[1].question;
    EXPECT_EQ (warning.title, "Warning");
    EXPECT_EQ (warning.message, prompts.getJobs()[0].failureMessage);
    EXPECT_TRUE (warning.message.contains ("gone.vrk"));
}

TEST_F (ScriptedPromptsTest, AScriptedCancelStopsACancellableJob)
{
    auto group = makeModifiedGroup();
    const juce::File workingFile (group->getStoragePath());
    const auto target = temp.getChildFile ("Session.vrk");
    SaveAsTrackThread job (*group, workingFile, target);

    ScriptedPrompts prompts;
    // Cancelling at progress 0.0 stops the save-as before the target appears, and the group keeps
    // its working path.
    prompts.cancelNextJobAt (0.0);

    EXPECT_EQ (prompts.runJob (job), JobOutcome::cancelled);
    ASSERT_EQ (prompts.getJobs().size(), 1u);
    EXPECT_TRUE (prompts.getJobs()[0].canCancel);
    EXPECT_FALSE (target.exists());
    EXPECT_EQ (group->getStoragePath(), workingFile.getFullPathName());
}

TEST_F (ScriptedPromptsTest, WhatWasNotScriptedFailsTheTest)
{
    const UserPrompts::Question question { "Tarvolin", "Replace?", { { "Yes", 1, UserPrompts::Key::none },
                                                                     { "No", 0, UserPrompts::Key::escapeKey } }, {} };

    // EXPECT_NONFATAL_FAILURE passes only if the block records a failure containing the given
    // text; each block uses fresh prompts. The unscripted ask still returns 0, the result of the
    // button bound to Escape.
    EXPECT_NONFATAL_FAILURE ({
        ScriptedPrompts prompts;
        EXPECT_EQ (prompts.ask (question).result, 0) << "as Escape would";
    }, "No answer was scripted");

    EXPECT_NONFATAL_FAILURE ({
        ScriptedPrompts prompts;
        prompts.pressNext ("Maybe");
        prompts.ask (question);
    }, "has no button \"Maybe\"");

    // An unscripted chooser returns an empty array and an unscripted menu returns 0, each after
    // recording its failure.
    EXPECT_NONFATAL_FAILURE ({
        ScriptedPrompts prompts;
        EXPECT_TRUE (prompts.chooseFiles ({}).isEmpty());
    }, "No files were scripted");

    EXPECT_NONFATAL_FAILURE ({
        ScriptedPrompts prompts;
        EXPECT_EQ (prompts.showMenu ({ { 1, "One" } }), 0);
    }, "No choice was scripted");

    // Nothing asks in this block, so the unused answer is reported once the block's prompts object
    // goes out of scope.
    EXPECT_NONFATAL_FAILURE ({
        ScriptedPrompts prompts;
        prompts.pressNext ("Yes");
    }, "scripted answers were not asked for");
}

TEST_F (ScriptedPromptsTest, ChoosersMenusAndDialogsAnswerFromTheirQueues)
{
    ScriptedPrompts prompts;
    const auto chosen = temp.getChildFile ("kick.wav");
    // Chooser answers are taken in order: the first call gets the file, the second gets the empty
    // list, which stands for a cancelled chooser.
    prompts.chooseNext ({ chosen });
    prompts.chooseNext ({});
    prompts.pickNext (7);
    // The handler receives the dialog's content component and returns the dialog's result: 3 for
    // content named Settings, -1 otherwise.
    prompts.handleNextDialog ([] (juce::Component& content) { return content.getName() == "Settings" ? 3 : -1; });

    UserPrompts::FileChoice choice;
    choice.title = "Import Audio Files";
    choice.patterns = "*.wav;*.aif";
    choice.multiple = true;
    EXPECT_EQ (prompts.chooseFiles (choice), juce::Array<juce::File> { chosen });
    EXPECT_TRUE (prompts.chooseFiles (choice).isEmpty()) << "cancelled";
    EXPECT_EQ (prompts.showMenu ({ { 7, "Kick" }, { 8, "Snare" } }), 7);

    juce::Component settings ("Settings");
    EXPECT_EQ (prompts.runDialog (settings, "Settings", juce::Colours::black), 3);
    // Opening with the system needs no script; the call returns true and records what was passed.
    EXPECT_TRUE (prompts.openWithSystem ("https://example.org"));

    // Every request is recorded, including the second, cancelled file choice.
    ASSERT_EQ (prompts.getFileChoices().size(), 2u);
    EXPECT_EQ (prompts.getFileChoices()[0].patterns, "*.wav;*.aif");
    EXPECT_EQ (prompts.getMenus().size(), 1u);
    EXPECT_EQ (prompts.getDialogTitles(), juce::StringArray { "Settings" });
    EXPECT_EQ (prompts.getOpenedWithSystem(), juce::StringArray { "https://example.org" });
}
}
