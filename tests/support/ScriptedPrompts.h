#pragma once

#include "workspace/UserPrompts.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

/**
    The user, as a test scripts them: answers questions, file choosers, menus
    and dialogs from queues, runs jobs in place and records everything it was
    asked.

    A question with one button and no check box (a warning) is acknowledged
    by itself; every other question, chooser, menu and dialog takes the next
    scripted answer, and fails the test when none is left. Answers left over
    when the object goes fail the test as well, so a flow that asks less than
    the test expects shows too.

    Jobs run on the calling thread. Their progress is recorded; a job runs to
    its end unless the test scripted a Cancel for it (only possible when the
    job shows a Cancel button).

    One object per test, on the test's thread.
*/
class ScriptedPrompts : public UserPrompts
{
public:
    ScriptedPrompts() = default;
    ~ScriptedPrompts() override;

    //==============================================================================
    // The script

    /** The next question is answered by pressing the button with this text
        (the test fails when the question has none), ticking its box or not. */
    void pressNext (const juce::String& buttonText, bool tickBox = false);

    /** The next question is answered with this result, as Escape or Return
        might give it. */
    void answerNext (int result, bool tickBox = false);

    /** The next chooser returns these files (none: the chooser was cancelled). */
    void chooseNext (juce::Array<juce::File> files);

    /** The next menu returns this item id (0: dismissed). */
    void pickNext (int menuItemId);

    /** The next dialog is handed to this, which returns its modal result. */
    void handleNextDialog (std::function<int (juce::Component&)> handler);

    /** The next job that runs is cancelled once its progress has reached
        this value (0: at its first look at the stop). */
    void cancelNextJobAt (double progress);

    /** The next job runs to its end: a cancel scripted after this one is for
        the job after it. */
    void runNextJobToItsEnd();

    /** The moments at which the program's real prompts run the message loop
        (a question's window, a job's progress window). */
    enum class Moment
    {
        jobStarting,    // the job's window is about to open
        jobRunning,     // the job's first progress report
        jobEnded,       // the job has ended, its window not yet gone
        questionShown   // a question waits for its answer
    };

    /** Called, on the test's thread, at each such moment with the job's
        title or the question's message: a test delivers there what may
        arrive meanwhile and runs the message loop, or ends the process as a
        crash while a dialog is up would. */
    void setWhileShowing (std::function<void (Moment, const juce::String&)> hook)    { whileShowing = std::move (hook); }

    /** What openWithSystem answers. */
    void setOpenWithSystemResult (bool result) noexcept     { openResult = result; }

    //==============================================================================
    // What was asked

    struct AskedQuestion
    {
        Question question;
        Answer answer;
    };

    struct RanJob
    {
        juce::String title;
        bool canCancel = false;
        JobOutcome outcome = JobOutcome::notRun;
        std::vector<double> progress;
        juce::String failureMessage;
    };

    const std::vector<AskedQuestion>& getQuestions() const noexcept        { return questions; }
    const std::vector<FileChoice>& getFileChoices() const noexcept         { return fileChoices; }
    const std::vector<RanJob>& getJobs() const noexcept                    { return jobs; }
    const std::vector<std::vector<MenuItem>>& getMenus() const noexcept    { return menus; }
    const std::vector<int>& getMenuItemHeights() const noexcept            { return menuItemHeights; }
    const juce::StringArray& getDialogTitles() const noexcept              { return dialogTitles; }
    const std::vector<juce::Colour>& getDialogBackgrounds() const noexcept { return dialogBackgrounds; }
    const juce::StringArray& getOpenedWithSystem() const noexcept          { return opened; }

    bool openWithSystem (const juce::String& pathOrAddress) override;

protected:
    Answer showQuestion (const Question& question) override;
    juce::Array<juce::File> showFileChooser (const FileChoice& choice) override;
    JobOutcome showJob (Job& job) override;
    int showPopupMenu (const std::vector<MenuItem>& items, int standardItemHeight) override;
    int showDialog (juce::Component& content, const juce::String& title, juce::Colour background) override;

private:
    struct ScriptedAnswer
    {
        juce::String buttonText;     // empty: the result below
        int result = 0;
        bool ticked = false;
    };

    std::deque<ScriptedAnswer> answers;
    std::deque<juce::Array<juce::File>> chosenFiles;
    std::deque<int> menuChoices;
    std::deque<std::function<int (juce::Component&)>> dialogHandlers;
    std::deque<std::optional<double>> cancelPoints;
    bool openResult = true;
    std::function<void (Moment, const juce::String&)> whileShowing;

    std::vector<AskedQuestion> questions;
    std::vector<FileChoice> fileChoices;
    std::vector<RanJob> jobs;
    std::vector<std::vector<MenuItem>> menus;
    std::vector<int> menuItemHeights;
    juce::StringArray dialogTitles, opened;
    std::vector<juce::Colour> dialogBackgrounds;

    JUCE_DECLARE_NON_COPYABLE (ScriptedPrompts)
};
