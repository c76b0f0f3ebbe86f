#pragma once

#include "engine/jobs/Job.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace juce { class Component; }

/**
    How the workspace, the browser and the shell ask the user something or run
    a long job, without knowing any window.

    The program's implementation (ui/) shows alert windows through the
    look-and-feel, native file choosers, popup menus and progress windows, each
    run modally; tests hand in a scripted one that answers from a queue, runs
    jobs in place and records what was asked. Every call is made on the
    message thread and returns when the user has answered.

    The message loop may run inside a call (a modal window's loop, a progress
    window, a chooser that runs as its own process): isShowing() tells
    whatever runs meanwhile that the program is in the middle of something.
    Implementations provide the protected show... functions; the public calls
    keep the count around them.
*/
class UserPrompts
{
public:
    virtual ~UserPrompts() = default;

    //==============================================================================
    /** A key that presses a button of a question. */
    enum class Key { none, returnKey, escapeKey };

    struct Button
    {
        juce::String text;
        int result = 0;
        Key key = Key::none;
    };

    /** An alert: a title, a message and its buttons, left to right, each with
        its fixed result. With a check-box text, a box with that text is shown
        below the message and the answer says whether it was ticked. */
    struct Question
    {
        juce::String title, message;
        std::vector<Button> buttons;
        juce::String checkBoxText;
    };

    struct Answer
    {
        int result = 0;
        bool ticked = false;
    };

    Answer ask (const Question& question)               { const ShowingScope showing; return showQuestion (question); }

    /** A refusal: "Warning", the message and one button (result 0). */
    void warn (const juce::String& message, const juce::String& buttonText = "Ok")
    {
        ask ({ "Warning", message, { { buttonText, 0, Key::none } }, {} });
    }

    //==============================================================================
    struct FileChoice
    {
        enum class Mode
        {
            openFiles,      // one or more existing files
            openFolders,    // one or more existing folders
            saveFile        // one file name, which may not exist yet
        };

        Mode mode = Mode::openFiles;
        juce::String title;
        juce::File initialLocation;
        juce::String patterns;          // e.g. "*.wav;*.aif"; empty: every file
        bool multiple = false;
    };

    /** The chosen files or folders; empty when the chooser was cancelled. */
    juce::Array<juce::File> chooseFiles (const FileChoice& choice)  { const ShowingScope showing; return showFileChooser (choice); }

    //==============================================================================
    /** Runs a job to its end (in a progress window with the job's title and,
        when it can be cancelled, a Cancel button) and returns its outcome. */
    JobOutcome runJob (Job& job)                        { const ShowingScope showing; return showJob (job); }

    //==============================================================================
    /** An item of a popup menu: a separator, an item or a submenu. */
    struct MenuItem
    {
        int id = 0;
        juce::String text;
        bool enabled = true, ticked = false, separator = false;
        std::vector<MenuItem> subMenu;
    };

    /** Shows a popup menu at the mouse; the chosen item's id, 0 when dismissed.
        A standard item height above 0 gives every item that height. */
    int showMenu (const std::vector<MenuItem>& items, int standardItemHeight = 0)
    {
        const ShowingScope showing;
        return showPopupMenu (items, standardItemHeight);
    }

    //==============================================================================
    /** Runs a dialog holding the given component modally (a native title bar,
        Escape closes it, the window filled with the background colour where
        the component leaves it free) and returns its modal result. The
        component stays the caller's. */
    int runDialog (juce::Component& content, const juce::String& title, juce::Colour background)
    {
        const ShowingScope showing;
        return showDialog (content, title, background);
    }

    /** Opens a file, a folder or a web address with the desktop's handler,
        without waiting for it; false when no handler could be started. */
    virtual bool openWithSystem (const juce::String& pathOrAddress) = 0;

    //==============================================================================
    /** True while a question, chooser, job, menu or dialog of any UserPrompts
        is being shown, nested ones included. Message thread only. */
    static bool isShowing() noexcept                    { return showingDepth > 0; }

protected:
    virtual Answer showQuestion (const Question&) = 0;
    virtual juce::Array<juce::File> showFileChooser (const FileChoice&) = 0;
    virtual JobOutcome showJob (Job&) = 0;
    virtual int showPopupMenu (const std::vector<MenuItem>& items, int standardItemHeight) = 0;
    virtual int showDialog (juce::Component& content, const juce::String& title, juce::Colour background) = 0;

private:
    struct ShowingScope
    {
        ShowingScope() noexcept     { ++showingDepth; }
        ~ShowingScope()             { --showingDepth; }
    };

    inline static int showingDepth = 0;
};
