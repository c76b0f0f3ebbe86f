#pragma once

#include "workspace/UserPrompts.h"

/**
    The program's real answers to the workspace's questions: alert windows made
    by the default look-and-feel (the program's alert box, without icon), file
    choosers, popup menus in the dark menu look, jobs in progress windows,
    dialog windows, and the desktop's handler for files and web pages. Every
    call but openWithSystem runs modally and returns when the user is done.

    Owner: the main component, which hands it to the workspace and the
    browser as their UserPrompts. Threads: message thread only.
*/
class DesktopUserPrompts : public UserPrompts
{
public:
    DesktopUserPrompts() = default;

    /** Starts xdg-open with the path or address as its only argument (no
        shell sees it) and returns at once; a background thread collects the
        finished process. False when xdg-open is not installed or could not
        be started. */
    bool openWithSystem (const juce::String& pathOrAddress) override;

protected:
    /** The first three buttons come from the look-and-feel's alert factory,
        with the framework's usual results and keys; a question that names
        other results or keys gets them. Further buttons are added with their
        results and keys. A check-box text adds a check box of 300 x 30. */
    Answer showQuestion (const Question& question) override;

    juce::Array<juce::File> showFileChooser (const FileChoice& choice) override;

    JobOutcome showJob (Job& job) override;

    int showPopupMenu (const std::vector<MenuItem>& items, int standardItemHeight) override;

    int showDialog (juce::Component& content, const juce::String& title, juce::Colour background) override;

private:
    JUCE_DECLARE_NON_COPYABLE (DesktopUserPrompts)
};
