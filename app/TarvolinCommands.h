#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    The program's numbered commands: their identifiers, names, descriptions
    and default keys, in the order they are registered, and what the menu
    bar holds. The main component registers them, fills the menus from them
    and performs them.

    The import and export menu items come in pairs with the commands that
    open their file dialogs: the menu item only posts a message that invokes
    its dialog command, and the keys reach the dialog commands directly.

    Plain data; any thread.
*/
namespace TarvolinCommands
{
    enum : juce::CommandID
    {
        newGroup            = 16,
        openGroups          = 17,
        saveGroup           = 18,
        saveGroupAs         = 19,
        saveAllGroups       = 20,
        settings            = 22,
        quit                = 23,

        importTracksItem    = 33,
        importFoldersItem   = 34,
        importFromVrkItem   = 35,
        importTracks        = 36,
        importFolders       = 37,
        importFromVrk       = 38,

        analyseGroup        = 49,
        analyseAllGroups    = 50,

        exportTrackItem     = 65,
        exportGroupItem     = 66,
        exportAllGroupsItem = 67,
        exportTrack         = 68,
        exportGroup         = 69,
        exportAllGroups     = 70,

        quickStartGuide     = 81,
        documentation       = 82,
        onlineHelp          = 83,
        about               = 84,

        playStop            = 97,
        warnings            = 98,
        filesDropped        = 99,
        closeSelectedGroup  = 100,
        toggleFullscreen    = 101,
        toggleABSetup       = 102
    };

    /** One command as the command manager learns it. */
    struct Description
    {
        juce::CommandID id;
        const char* shortName;
        const char* description;
        juce::KeyPress defaultKey;      // invalid: none
    };

    /** Every registered command, in registration order (which decides the
        command of a key that two commands share). */
    const std::vector<Description>& getAll();

    /** nullptr for an identifier that is not a command. */
    const Description* find (juce::CommandID id);

    /** Keys the main component adds after registering the commands. */
    struct AddedKey
    {
        juce::CommandID id;
        juce::KeyPress key;
    };

    const std::vector<AddedKey>& getAddedKeys();

    /** Every command item shows under this category. */
    constexpr const char* category = "General";

    //==============================================================================
    /** The menu bar, left to right. */
    const juce::StringArray& getMenuNames();

    /** An entry of a menu: a command, a separator or the recent-files submenu. */
    struct MenuEntry
    {
        enum class Kind { command, separator, recentFiles };

        Kind kind = Kind::command;
        juce::CommandID id = 0;
    };

    /** The entries of the menu at index (empty outside the menu bar). */
    const std::vector<MenuEntry>& getMenuEntries (int menuIndex);

    constexpr const char* recentFilesMenuName = "Recent Files";
}
