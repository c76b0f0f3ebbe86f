// The two guides that the help commands open, read back as a user's PDF
// viewer would: they are PDFs with pages and their fonts inside, and the
// manual names every menu item and key of the program's command table.
#include "app/TarvolinCommands.h"
#include "app/TarvolinHelpMenu.h"
#include "engine/files/ResourceFiles.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
struct Guide
{
    const char* path;
    const char* title;
};

const Guide guides[] = {
    { "./Resources/tarvolinQuickStartGuide.pdf", "Tarvolin Quick Start Guide" },
    { "./Resources/tarvolinManual.pdf", "Tarvolin Manual" },
};

/** The menus of the two lists (the help button's menu comes from its own table). */
const char* const otherMenuItems[] = {
    "Rename", "Duplicate", "Close",
    "Copy To New Group", "Copy Track Settings", "Paste Track Settings", "Export Selected Tracks", "Show in Explorer",
    "New Group", "Open Group",
};

/** Keys of the lists, which are no commands of the main window. */
const char* const listKeys[] = { "Delete" };

/** A key as the manual writes it: "Ctrl+Shift+X", "Space", "Escape". */
juce::String keyText (const juce::KeyPress& key)
{
    auto parts = juce::StringArray::fromTokens (key.getTextDescription(), "+", "");
    parts.trim();
    parts.removeEmptyStrings();

    for (auto& part : parts)
        part = part == "spacebar" ? juce::String ("Space") : part.substring (0, 1).toUpperCase() + part.substring (1);

    return parts.joinIntoString ("+");
}

/** The key that does what the menu item does: its own, or that of the
    dialog command it posts (the one of the same name). Empty: none. */
juce::String keyOfMenuItem (juce::CommandID id)
{
    const auto* item = TarvolinCommands::find (id);

    if (item->defaultKey.isValid())
        return keyText (item->defaultKey);

    for (const auto& command : TarvolinCommands::getAll())
        if (juce::String (command.shortName) == item->shortName && command.defaultKey.isValid())
            return keyText (command.defaultKey);

    return {};
}

/** The names of every command item of the menu bar. */
juce::StringArray menuItemNames()
{
    juce::StringArray names;

    for (int menu = 0; menu < TarvolinCommands::getMenuNames().size(); ++menu)
        for (const auto& entry : TarvolinCommands::getMenuEntries (menu))
            if (entry.kind == TarvolinCommands::MenuEntry::Kind::command)
                names.addIfNotAlreadyThere (TarvolinCommands::find (entry.id)->shortName);

    return names;
}

/** Keys of commands that no menu item stands for: the defaults and the keys
    the main component adds. */
juce::StringArray keysWithoutItems()
{
    const auto items = menuItemNames();
    juce::StringArray keys;

    for (const auto& command : TarvolinCommands::getAll())
        if (command.defaultKey.isValid() && ! items.contains (command.shortName))
            keys.addIfNotAlreadyThere (keyText (command.defaultKey));

    for (const auto& added : TarvolinCommands::getAddedKeys())
        if (! items.contains (TarvolinCommands::find (added.id)->shortName))
            keys.addIfNotAlreadyThere (keyText (added.key));

    return keys;
}

juce::File findGuide (const char* path)
{
    setResourceRootOverride (juce::File (TARVOLIN_BUILD_DIR));
    auto file = getResourceFile (path);
    setResourceRootOverride ({});
    return file;
}

/** What a poppler tool prints for the file; fails the test when it does not run to a clean end. */
juce::String runPopplerTool (const juce::String& tool, const juce::StringArray& options, const juce::File& pdf)
{
    juce::StringArray command (tool);
    command.addArray (options);
    command.add (pdf.getFullPathName());

    if (tool == "pdftotext")
        command.add ("-");

    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdOut))
    {
        ADD_FAILURE() << tool << " does not start (poppler-utils missing?)";
        return {};
    }

    const auto output = process.readAllProcessOutput();

    if (! process.waitForProcessToFinish (60000))
    {
        process.kill();
        ADD_FAILURE() << tool << " did not finish";
        return {};
    }

    EXPECT_EQ (process.getExitCode(), 0u) << command.joinIntoString (" ");
    return output;
}

/** The text of a PDF with every run of white space made one space, as lines
    break wherever the page is full. */
juce::String readText (const juce::File& pdf)
{
    auto words = juce::StringArray::fromTokens (runPopplerTool ("pdftotext", { "-enc", "UTF-8" }, pdf), true);
    words.removeEmptyStrings();
    return " " + words.joinIntoString (" ") + " ";
}

juce::String infoField (const juce::String& info, const juce::String& field)
{
    for (const auto& line : juce::StringArray::fromLines (info))
        if (line.startsWith (field + ":"))
            return line.fromFirstOccurrenceOf (":", false, false).trim();

    return {};
}

TEST (UserGuidesTest, BothGuidesArePdfsWithPagesTheirTitleAndTheirFontsInside)
{
    for (const auto& guide : guides)
    {
        SCOPED_TRACE (guide.path);
        const auto pdf = findGuide (guide.path);
        ASSERT_TRUE (pdf.existsAsFile()) << pdf.getFullPathName();

        const auto info = runPopplerTool ("pdfinfo", {}, pdf);
        EXPECT_GE (infoField (info, "Pages").getIntValue(), 1) << info;
        EXPECT_EQ (infoField (info, "Title"), guide.title);

        // A font left out of the file is replaced by whatever the reader's machine has.
        auto fontLines = juce::StringArray::fromLines (runPopplerTool ("pdffonts", {}, pdf));
        fontLines.removeEmptyStrings();
        ASSERT_GT (fontLines.size(), 2) << "no fonts listed";

        for (int i = 2; i < fontLines.size(); ++i)
        {
            // Columns: name type encoding emb sub uni object ID; "emb" is the fourth from the end.
            auto columns = juce::StringArray::fromTokens (fontLines[i], true);
            columns.removeEmptyStrings();
            ASSERT_GE (columns.size(), 7) << fontLines[i];
            EXPECT_EQ (columns[columns.size() - 5], "yes") << "not embedded: " << fontLines[i];
            EXPECT_TRUE (columns[0].contains ("DejaVu")) << fontLines[i];
        }
    }
}

TEST (UserGuidesTest, TheManualNamesEveryMenuItemAndKeyOfTheCommandTable)
{
    const auto text = readText (findGuide ("./Resources/tarvolinManual.pdf"));
    ASSERT_TRUE (text.contains ("Tarvolin Manual"));

    // The table the program builds its menus and keys from.
    const auto& menuNames = TarvolinCommands::getMenuNames();
    ASSERT_FALSE (menuNames.isEmpty());

    for (int menu = 0; menu < menuNames.size(); ++menu)
    {
        SCOPED_TRACE (menuNames[menu]);
        EXPECT_TRUE (text.contains (" " + menuNames[menu] + " "));
        ASSERT_FALSE (TarvolinCommands::getMenuEntries (menu).empty());

        for (const auto& entry : TarvolinCommands::getMenuEntries (menu))
        {
            if (entry.kind == TarvolinCommands::MenuEntry::Kind::recentFiles)
                EXPECT_TRUE (text.contains (TarvolinCommands::recentFilesMenuName));

            if (entry.kind != TarvolinCommands::MenuEntry::Kind::command)
                continue;

            const juce::String item (TarvolinCommands::find (entry.id)->shortName);
            const auto key = keyOfMenuItem (entry.id);
            SCOPED_TRACE (item);
            EXPECT_TRUE (text.contains (item));

            // The item's row names its key.
            if (key.isNotEmpty())
                EXPECT_TRUE (text.contains (" " + item + " " + key + " ")) << key;
        }
    }

    const auto keys = keysWithoutItems();
    EXPECT_TRUE (keys.contains ("Space") && keys.contains ("Ctrl+W") && keys.contains ("Escape")) << keys.joinIntoString (", ");

    for (const auto& key : keys)
        EXPECT_TRUE (text.contains (" " + key + " ")) << key;

    for (const auto* key : listKeys)
        EXPECT_TRUE (text.contains (" " + juce::String (key) + " ")) << key;

    for (const auto& item : TarvolinHelpMenu::getItems())
        if (! item.separator)
            EXPECT_TRUE (text.contains (item.text)) << item.text;

    for (const auto* item : otherMenuItems)
        EXPECT_TRUE (text.contains (item)) << item;
}

TEST (UserGuidesTest, TheQuickStartWalksThroughAGroupToItsExport)
{
    const auto text = readText (findGuide ("./Resources/tarvolinQuickStartGuide.pdf"));

    for (const auto* step : { "Make a group", "Set the drum types", "Analyze", "Turn the knobs", "bypass", "A/B",
                              "Play", "Export", "Save", "Import Track(s)", "Ctrl+I", "Ctrl+P", "Space", "Ctrl+X",
                              "Ctrl+S", "_Processed", ".vrk", "ALSA", "JACK" })
        EXPECT_TRUE (text.contains (step)) << step;
}
}
