/*
 * Holds the command table, the keys added on top of it and the menu bar layout as function-local
 * statics. Each is built once, on its first call, and then returned by reference for the rest of
 * the program. The main component registers the commands from getAll and then adds getAddedKeys.
 * It fills each menu by passing the index of a name from getMenuNames to getMenuEntries, and find
 * looks one command up by its identifier.
 */
#include "app/TarvolinCommands.h"

namespace
{
    using juce::KeyPress;
    using juce::ModifierKeys;

    // Both helpers give a letter key code with the Ctrl modifier and no text character (the 0).
    KeyPress ctrl (char key)         { return KeyPress (key, ModifierKeys::ctrlModifier, 0); }
    KeyPress ctrlShift (char key)    { return KeyPress (key, ModifierKeys::ctrlModifier | ModifierKeys::shiftModifier, 0); }
}

const std::vector<TarvolinCommands::Description>& TarvolinCommands::getAll()
{
    // Every enum identifier appears here exactly once, 31 entries in all; {} is an invalid
    // KeyPress, meaning no default key. The menus show the ...Item entries, and the keys mostly
    // sit on the dialog commands instead. Export-all lists Ctrl+Shift+X on both its item and its
    // dialog command, so the header's rule on registration order decides which of the two that key
    // invokes.
    static const std::vector<Description> commands
    {
        { newGroup,            "New Group",                "Opens an empty track",      ctrl ('n') },
        { openGroups,          "Open Group(s)",            "Opens a vrk file",          ctrl ('o') },
        { saveGroup,           "Save Group",               "Save Track",                ctrl ('s') },
        { saveGroupAs,         "Save Group as...",         "Save Group as...",          ctrlShift ('s') },
        { saveAllGroups,       "Save All Groups",          "Save All Groups",           {} },
        { settings,            "Settings",                 "Settings",                  {} },
        { importTracksItem,    "Import Track(s)",          "Import Track(s)",           {} },
        { importFoldersItem,   "Import Folder(s)",         "Import Folder(s)",          {} },
        { importFromVrkItem,   "Import Track(s) from VRK", "Import Track(s) from VRK",  {} },
        { importTracks,        "Import Track(s)",          "Import Track(s)",           ctrl ('i') },
        { importFolders,       "Import Folder(s)",         "Import Folder(s)",          ctrl ('f') },
        { importFromVrk,       "Import Track(s) from VRK", "Import Track(s) from VRK",  ctrl ('d') },
        { analyseGroup,        "Analyze Group",            "Analyze Group",             ctrl ('p') },
        { analyseAllGroups,    "Analyze Group(s)",         "Analyze Group(s)",          ctrlShift ('p') },
        { exportTrackItem,     "Export Track",             "Export Track",              {} },
        { exportGroupItem,     "Export Group",             "Export Group",              {} },
        { exportAllGroupsItem, "Export All Groups",        "Export All Groups",         ctrlShift ('x') },
        { exportTrack,         "Export Track",             "Export Track",              ctrl ('e') },
        { exportGroup,         "Export Group",             "Export Group",              ctrl ('x') },
        { exportAllGroups,     "Export All Groups",        "Export All Groups",         ctrlShift ('x') },
        { quickStartGuide,     "QuickStartGuide",          "QuickStartGuide",           {} },
        { documentation,       "Documentation",            "Documentation",             {} },
        { onlineHelp,          "Online Help",              "Online Help",               {} },
        { about,               "About Tarvolin",           "About Tarvolin",            {} },
        { quit,                "Quit",                     "Quit",                      ctrl ('q') },
        { playStop,            "PlayStop",                 "PlayStop",                  {} },
        { warnings,            "Warnings",                 "Warnings",                  {} },
        { filesDropped,        "Files dropped",            "Files dropped",             {} },
        { closeSelectedGroup,  "Close selected Group",     "Close selected Group",      {} },
        { toggleFullscreen,    "Toggle Fullscreen",        "Toggle Fullscreen",         {} },
        { toggleABSetup,       "Toggle AB setup",          "Toggle AB setup",           {} }
    };

    return commands;
}

// Linear scan of the static table, so the returned pointer stays valid for the whole program; an
// identifier outside the enum, such as 21, gives nullptr.
const TarvolinCommands::Description* TarvolinCommands::find (juce::CommandID id)
{
    for (const auto& command : getAll())
        if (command.id == id)
            return &command;

    return nullptr;
}

// playStop, closeSelectedGroup and toggleFullscreen have no default key in getAll, so these are
// their only keys: Space, Ctrl+W and Escape.
const std::vector<TarvolinCommands::AddedKey>& TarvolinCommands::getAddedKeys()
{
    static const std::vector<AddedKey> keys
    {
        { playStop,           KeyPress (KeyPress::spaceKey) },
        { closeSelectedGroup, ctrl ('w') },
        { toggleFullscreen,   KeyPress (KeyPress::escapeKey) }
    };

    return keys;
}

// Index i of this list names the menu whose entries getMenuEntries (i) returns.
const juce::StringArray& TarvolinCommands::getMenuNames()
{
    static const juce::StringArray names { "File", "Import", "Analyze", "Export", "Help" };
    return names;
}

const std::vector<TarvolinCommands::MenuEntry>& TarvolinCommands::getMenuEntries (int menuIndex)
{
    using Kind = MenuEntry::Kind;
    // These locals are copied into the static array only on the first call; later calls build them
    // and leave them unused. The id stays 0 because only command entries carry one.
    const MenuEntry separator { Kind::separator, 0 };
    const MenuEntry recentFiles { Kind::recentFiles, 0 };

    // Row i is the menu named getMenuNames()[i], five rows for five names. playStop, warnings,
    // filesDropped, closeSelectedGroup and the toggles appear in no menu and are reached by keys
    // or buttons.
    static const std::vector<MenuEntry> menus[]
    {
        { { Kind::command, newGroup }, separator, { Kind::command, openGroups }, recentFiles, separator,
          { Kind::command, saveGroup }, { Kind::command, saveGroupAs }, { Kind::command, saveAllGroups }, separator,
          { Kind::command, settings }, separator, { Kind::command, quit } },
        { { Kind::command, importTracksItem }, { Kind::command, importFoldersItem }, { Kind::command, importFromVrkItem } },
        { { Kind::command, analyseGroup }, { Kind::command, analyseAllGroups } },
        { { Kind::command, exportTrackItem }, { Kind::command, exportGroupItem }, { Kind::command, exportAllGroupsItem } },
        { { Kind::command, about }, { Kind::command, quickStartGuide }, { Kind::command, documentation },
          { Kind::command, onlineHelp } }
    };

    // Static so the returned reference stays valid after the call.
    static const std::vector<MenuEntry> none;

    // The range is 0 to 4: an index of 5 or -1 returns the empty vector.
    if (! juce::isPositiveAndBelow (menuIndex, (int) std::size (menus)))
        return none;

    return menus[menuIndex];
}
