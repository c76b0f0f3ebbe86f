// The two guides that the help commands open, read back as a user's PDF
// viewer would: they are PDFs with pages and their fonts inside, and the
// manual names every menu item and key of the program.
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

/** The menu bar, menu by menu, with the key that does the same as each item.
    It mirrors the program's command table; an item or key added there
    belongs here and in the manual. */
struct MenuEntry
{
    const char* menu;
    const char* item;
    const char* key;
};

const MenuEntry menuBar[] = {
    { "File", "New Group", "Ctrl+N" },
    { "File", "Open Group(s)", "Ctrl+O" },
    { "File", "Recent Files", "" },
    { "File", "Save Group", "Ctrl+S" },
    { "File", "Save Group as...", "Ctrl+Shift+S" },
    { "File", "Save All Groups", "" },
    { "File", "Settings", "" },
    { "File", "Quit", "Ctrl+Q" },
    { "Import", "Import Track(s)", "Ctrl+I" },
    { "Import", "Import Folder(s)", "Ctrl+F" },
    { "Import", "Import Track(s) from VRK", "Ctrl+D" },
    { "Analyze", "Analyze Group", "Ctrl+P" },
    { "Analyze", "Analyze Group(s)", "Ctrl+Shift+P" },
    { "Export", "Export Track", "Ctrl+E" },
    { "Export", "Export Group", "Ctrl+X" },
    { "Export", "Export All Groups", "Ctrl+Shift+X" },
    { "Help", "About Tarvolin", "" },
    { "Help", "QuickStartGuide", "" },
    { "Help", "Documentation", "" },
    { "Help", "Online Help", "" },
};

/** Keys of the main window that no menu item shows. */
const char* const keysWithoutItems[] = { "Space", "Ctrl+W", "Escape", "Delete" };

/** The menus of the help button and of the two lists. */
const char* const otherMenuItems[] = {
    "Open Manual...", "Product Info...", "Download Updates...", "Ostrevane Website...", "Tarvolin Website...",
    "Rename", "Duplicate", "Close",
    "Copy To New Group", "Copy Track Settings", "Paste Track Settings", "Export Selected Tracks", "Show in Explorer",
    "New Group", "Open Group",
};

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

TEST (UserGuidesTest, TheManualNamesEveryMenuItemAndKey)
{
    const auto text = readText (findGuide ("./Resources/tarvolinManual.pdf"));
    ASSERT_TRUE (text.contains ("Tarvolin Manual"));

    for (const auto& entry : menuBar)
    {
        SCOPED_TRACE (juce::String (entry.menu) + " > " + entry.item);
        EXPECT_TRUE (text.contains (" " + juce::String (entry.menu) + " "));
        EXPECT_TRUE (text.contains (entry.item));

        // The item's row names its key.
        if (*entry.key != 0)
            EXPECT_TRUE (text.contains (" " + juce::String (entry.item) + " " + entry.key + " ")) << entry.key;
    }

    for (const auto* key : keysWithoutItems)
        EXPECT_TRUE (text.contains (" " + juce::String (key) + " ")) << key;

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
