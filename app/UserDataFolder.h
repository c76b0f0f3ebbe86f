#pragma once

#include <juce_core/juce_core.h>

/**
    The program's folder in the user's application-data folder
    (~/.config/Tarvolin): the settings files, the working storage files of
    new groups, and the sub-folder of the running instance.

    Threads: any; the program calls these at start (before the framework runs
    and from the main window) and at exit.
*/
namespace UserDataFolder
{
    /** ~/.config/Tarvolin. */
    juce::File getFolder();

    /** Makes sure the folder exists as a folder: a plain file or link of its
        name that is not a folder is deleted first. False when it could not
        be made. */
    bool prepare (const juce::File& folder);

    /** Prepares the folder, then deletes the working files left in it: the
        regular files (not links) whose names makeRandomName could have made.
        Settings files, the user's own files and every sub-folder stay.
        Failures to delete are ignored. */
    void clean (const juce::File& folder);
}

/** Cleans the user's folder of the program; at every start and every exit. */
void cleanUserDataFolder();
