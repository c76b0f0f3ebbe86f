// The user folder's cleaning and the command line's paths: plain file work.
#include "app/CommandLinePaths.h"
#include "app/UserDataFolder.h"
#include "engine/storage/RandomName.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

// The table expects clean to delete only two names here: one freshly generated working name and
// "abcdefghijky". Every near miss must survive: eleven or thirteen letters, a 'z', capitals, an
// extension or a config name.
TEST (UserFolderCleaning, DeletesOnlyWorkingFilesTheProgramNamed)
{
    TemporaryFolder temp;
    const auto folder = temp.getChildFile ("Tarvolin");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    // This file lies outside the cleaned folder. The link made below points at it, so its
    // unchanged text shows that clean did not follow the link.
    const auto outside = temp.getChildFile ("abcdefghijkl");
    ASSERT_TRUE (outside.replaceWithText ("the user's own"));

    // The name is made by the generator itself, so the check covers what makeRandomName really
    // writes and not only a hand-written example.
    const auto workingName = makeRandomName();

    const struct { juce::String name; bool kept; } files[]
    {
        { workingName,              false },
        { "abcdefghijky",           false },
        { "kick.vrk",               true },     // a group the user saved here
        { "abcdefghijkl.vrk",       true },
        { "abcdefghijk",            true },     // eleven letters
        { "abcdefghijklm",          true },
        { "abcdefghijkz",           true },     // makeRandomName never writes a 'z'
        { "ABCDEFGHIJKL",           true },
        { "x.config",               true },
        { "settings.config.bak",    true },
        { "tarvolin.config",        true },
    };

    for (const auto& file : files)
        ASSERT_TRUE (folder.getChildFile (file.name).replaceWithText ("data")) << file.name;

    // A sub-folder with a working name and a link with one stay, and so does
    // what the link points at.
    const auto subFolder = folder.getChildFile ("bcdefghijklm");
    ASSERT_TRUE (subFolder.createDirectory().wasOk());
    ASSERT_TRUE (subFolder.getChildFile ("cdefghijklmn").replaceWithText ("inside"));
    const auto link = folder.getChildFile ("defghijklmno");
    // ::symlink returns 0 on success. The link carries a working-style name, yet clean must keep
    // both the link and its target.
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    UserDataFolder::clean (folder);

    for (const auto& file : files)
        EXPECT_EQ (folder.getChildFile (file.name).existsAsFile(), file.kept) << file.name;

    // The inner file must survive, so clean leaves sub-folders and their contents alone even when
    // their names look like working names.
    EXPECT_TRUE (subFolder.getChildFile ("cdefghijklmn").existsAsFile());
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (outside.loadFileAsString(), "the user's own");
}

TEST (UserFolderCleaning, APlainFileInTheFoldersPlaceBecomesTheFolder)
{
    TemporaryFolder temp;
    const auto folder = temp.getChildFile ("Tarvolin");
    // A plain file takes the folder's place here. After clean, a directory must stand at that
    // path.
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));

    UserDataFolder::clean (folder);
    EXPECT_TRUE (folder.isDirectory());

    // Missing altogether (parents included): made.
    const auto deeper = temp.getChildFile ("config").getChildFile ("Tarvolin");
    // Neither "config" nor "Tarvolin" exists yet, so clean must create the whole parent chain.
    UserDataFolder::clean (deeper);
    EXPECT_TRUE (deeper.isDirectory());
}

TEST (RandomNames, AreWhatTheCleaningRecognises)
{
    // A hundred generated names must all pass isRandomName, which ties the generator to the
    // recogniser that cleaning relies on.
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE (isRandomName (makeRandomName()));

    // The rejected set covers an empty name, eleven letters, a 'z', a dot, a capital and a digit.
    for (auto name : { "", "abcdefghijk", "abcdefghijkz", "abcdefghij.k", "abcdefghijkL", "abcdefghijk1" })
        EXPECT_FALSE (isRandomName (name)) << name;
}

//==============================================================================
TEST (CommandLinePaths, EachArgumentIsOnePathMadeAbsolute)
{
    const juce::File working ("/home/someone/takes");

    // Each argument is taken whole as one path, even with spaces or quotes. Relative arguments
    // resolve against working, with "." and ".." collapsed, and a leading '~' is kept literally.
    const struct { const char* argument; const char* path; } cases[]
    {
        { "kick.wav",                  "/home/someone/takes/kick.wav" },
        { "../other/snare.wav",        "/home/someone/other/snare.wav" },
        { "./a b/c d.vrk",             "/home/someone/takes/a b/c d.vrk" },
        { "say \"hi\".wav",            "/home/someone/takes/say \"hi\".wav" },
        { "/abs/path with space.vrk",  "/abs/path with space.vrk" },
        { "~not-home.wav",             "/home/someone/takes/~not-home.wav" },
    };

    juce::StringArray arguments;

    for (const auto& c : cases)
        arguments.add (c.argument);

    // The empty argument at index 2 must vanish. The result still holds exactly one path per case,
    // in the cases' order.
    arguments.insert (2, "");

    const auto paths = makeCommandLinePaths (arguments, working);
    ASSERT_EQ (paths.size(), (int) std::size (cases));

    for (int i = 0; i < paths.size(); ++i)
        EXPECT_EQ (paths[i], cases[i].path) << cases[i].argument;
}
