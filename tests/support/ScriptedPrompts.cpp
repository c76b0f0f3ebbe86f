/*
 * Implements the scripted user with one queue per kind of prompt: each script call pushes to the
 * back of its deque and the matching show call pops from the front, so answers are used in the
 * order the test scripted them. Each show call also records what it was given, even when nothing
 * was scripted. A missing answer fails the test through gtest and falls back to a neutral result
 * so the flow under test can carry on.
 */
#include "ScriptedPrompts.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Runs when the test's object goes out of scope, so every queue that is not empty fails the test
// with the count of unused entries.
ScriptedPrompts::~ScriptedPrompts()
{
    EXPECT_TRUE (answers.empty()) << answers.size() << " scripted answers were not asked for";
    EXPECT_TRUE (chosenFiles.empty()) << chosenFiles.size() << " scripted file choices were not asked for";
    EXPECT_TRUE (menuChoices.empty()) << menuChoices.size() << " scripted menu choices were not asked for";
    EXPECT_TRUE (dialogHandlers.empty()) << dialogHandlers.size() << " scripted dialogs were not run";
    EXPECT_TRUE (cancelPoints.empty()) << cancelPoints.size() << " scripted cancels found no job";
}

//==============================================================================
void ScriptedPrompts::pressNext (const juce::String& buttonText, bool tickBox)
{
    // An empty text would make showQuestion use the stored result instead, so pressing a button
    // needs the button's text.
    jassert (buttonText.isNotEmpty());
    answers.push_back ({ buttonText, 0, tickBox });
}

void ScriptedPrompts::answerNext (int result, bool tickBox)
{
    answers.push_back ({ {}, result, tickBox });
}

void ScriptedPrompts::chooseNext (juce::Array<juce::File> files)
{
    chosenFiles.push_back (std::move (files));
}

void ScriptedPrompts::pickNext (int menuItemId)
{
    menuChoices.push_back (menuItemId);
}

void ScriptedPrompts::handleNextDialog (std::function<int (juce::Component&)> handler)
{
    dialogHandlers.push_back (std::move (handler));
}

void ScriptedPrompts::cancelNextJobAt (double progress)
{
    cancelPoints.push_back (progress);
}

void ScriptedPrompts::runNextJobToItsEnd()
{
    // The nullopt takes this job's place in the queue, so showJob pops it and its stop check never
    // turns true.
    cancelPoints.push_back (std::nullopt);
}

//==============================================================================
UserPrompts::Answer ScriptedPrompts::showQuestion (const Question& question)
{
    if (whileShowing)
        whileShowing (Moment::questionShown, question.message);

    Answer answer;
    // A warning is acknowledged unasked, unless the front answer presses its very button. Example:
    // for buttons {OK}, pressNext ("OK") is consumed as a normal answer, but answerNext (2) stays
    // queued for the next question.
    const bool isWarning = question.buttons.size() == 1 && question.checkBoxText.isEmpty();

    if (isWarning && (answers.empty() || answers.front().buttonText != question.buttons.front().text))
    {
        // Nothing to choose: acknowledged.
        answer.result = question.buttons.front().result;
    }
    else if (answers.empty())
    {
        // Escape's result is applied afterwards, with the last matching button winning; with none,
        // the default Answer's result stands.
        ADD_FAILURE() << "No answer was scripted for the question \"" << question.title << "\": \""
                      << question.message << "\"";

        // As closing the window would: Escape's button, else none.
        for (const auto& button : question.buttons)
            if (button.key == Key::escapeKey)
                answer.result = button.result;
    }
    else
    {
        const auto scripted = answers.front();
        answers.pop_front();
        // The stored result is replaced below whenever a button text was scripted, so pressNext
        // reports the button's own result, not its stored 0.
        answer.result = scripted.result;
        answer.ticked = scripted.ticked;

        if (scripted.ticked && question.checkBoxText.isEmpty())
            ADD_FAILURE() << "A box was to be ticked, but \"" << question.title << "\" shows none";

        if (scripted.buttonText.isNotEmpty())
        {
            const auto button = std::find_if (question.buttons.begin(), question.buttons.end(),
                                              [&] (const Button& b) { return b.text == scripted.buttonText; });

            // After this failure the answer keeps the stored 0 from pressNext.
            if (button == question.buttons.end())
                ADD_FAILURE() << "\"" << question.title << "\" has no button \"" << scripted.buttonText << "\"";
            else
                answer.result = button->result;
        }
    }

    // Recorded after answering, acknowledged warnings included, so getQuestions lists every
    // question in order.
    questions.push_back ({ question, answer });
    return answer;
}

juce::Array<juce::File> ScriptedPrompts::showFileChooser (const FileChoice& choice)
{
    fileChoices.push_back (choice);

    if (chosenFiles.empty())
    {
        ADD_FAILURE() << "No files were scripted for the chooser \"" << choice.title << "\"";
        return {};
    }

    auto files = chosenFiles.front();
    chosenFiles.pop_front();
    return files;
}

JobOutcome ScriptedPrompts::showJob (Job& job)
{
    RanJob ran;
    ran.title = job.getTitle();
    ran.canCancel = job.canCancel();

    // Stays empty when no entry is queued or the entry is nullopt; either way the stop check below
    // stays false.
    std::optional<double> cancelAt;

    if (! cancelPoints.empty())
    {
        cancelAt = cancelPoints.front();
        cancelPoints.pop_front();

        // The entry is consumed even so, so later scripted cancels still line up with their own
        // jobs.
        if (! ran.canCancel && cancelAt.has_value())
            ADD_FAILURE() << "The job \"" << ran.title << "\" shows no Cancel button to press";
    }

    const auto reachTheTest = [this, &ran] (Moment moment)
    {
        // The hook fires only for calls on the message thread; progress reported from any other
        // thread is still recorded.
        if (whileShowing && juce::MessageManager::getInstance()->isThisTheMessageThread())
            whileShowing (moment, ran.title);
    };

    double lastProgress = 0.0;
    // The second function is the stop check. Example: with cancelNextJobAt (0.5) and reports of
    // 0.2 then 0.6, it is false after 0.2 and true after 0.6. With a cancel point of 0 it is true
    // before any report, because lastProgress starts at 0.
    const JobControl control { [&] (double progress)
                               {
                                   if (ran.progress.empty())
                                       reachTheTest (Moment::jobRunning);

                                   lastProgress = progress;
                                   ran.progress.push_back (progress);
                               },
                               [&] { return ran.canCancel && cancelAt.has_value() && lastProgress >= *cancelAt; } };

    reachTheTest (Moment::jobStarting);
    ran.outcome = job.run (control);
    reachTheTest (Moment::jobEnded);
    // Read after run, so the text matches the outcome just recorded.
    ran.failureMessage = job.getFailureMessage();
    jobs.push_back (ran);
    return ran.outcome;
}

int ScriptedPrompts::showPopupMenu (const std::vector<MenuItem>& items, int standardItemHeight)
{
    // Items and height are recorded before the queue check, so a menu with no scripted choice
    // still shows up in getMenus.
    menus.push_back (items);
    menuItemHeights.push_back (standardItemHeight);

    if (menuChoices.empty())
    {
        ADD_FAILURE() << "No choice was scripted for a menu of " << items.size() << " items";
        return 0;
    }

    const auto id = menuChoices.front();
    menuChoices.pop_front();
    return id;
}

int ScriptedPrompts::showDialog (juce::Component& content, const juce::String& title, juce::Colour background)
{
    dialogTitles.add (title);
    dialogBackgrounds.push_back (background);

    if (dialogHandlers.empty())
    {
        ADD_FAILURE() << "No handler was scripted for the dialog \"" << title << "\"";
        // The content is left untouched and 0 is returned.
        return 0;
    }

    const auto handler = dialogHandlers.front();
    dialogHandlers.pop_front();
    return handler (content);
}

bool ScriptedPrompts::openWithSystem (const juce::String& pathOrAddress)
{
    opened.add (pathOrAddress);
    // Every path is recorded; the answer is the one set by setOpenWithSystemResult, true unless
    // changed.
    return openResult;
}
