/*
 * Checks how drum-type keyword lists and folder paths are stored in, and loaded from, an XML
 * properties file on disk. The fixture opens a new juce::PropertiesFile on the same file for every
 * read, so each check sees what reached the disk rather than what an open object holds.
 * TarvolinTrackAbbreviations saves and loads per-type lists under settings keys and rebuilds its
 * lookup table from them, while TarvolinSettings keeps folder fields that can be unset.
 * SettingsText::openSettingsFile opens the file after replacing invalid UTF-8 on disk, and the
 * later tests check that damaged text falls back to defaults and that files the parser cannot take
 * are left untouched.
 */
#include "engine/files/ResourceFiles.h"
#include "engine/files/Utf8Text.h"
#include "support/TemporaryFolder.h"
#include "workspace/SettingsText.h"
#include "workspace/TarvolinSettings.h"
#include "workspace/TarvolinTrackAbbreviations.h"

#include <gtest/gtest.h>

namespace
{
using Field = TarvolinSettings::Field;

// All eight drum types, visited by the loops that write and compare every list.
constexpr std::array<DrumType, 8> allTypes { DrumType::kick, DrumType::snare, DrumType::hiHat, DrumType::highTom,
                                             DrumType::lowTom, DrumType::floorTom, DrumType::overhead, DrumType::other };

struct SettingsFileTest : testing::Test
{
    // Every open and every read-back use this one path, so deleting it gives each table case a
    // fresh start.
    juce::File getFile() const      { return temp.getChildFile ("tarvolin.config"); }

    std::unique_ptr<juce::PropertiesFile> openSettings() const
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        // With a 3000 ms delay, a timed save does not happen within the test, so needsToBeSaved
        // shows whether a call wrote to disk at once.
        options.millisecondsBeforeSaving = 3000;
        return std::make_unique<juce::PropertiesFile> (getFile(), options);
    }

    // A settings file on disk holding exactly these keys.
    void writeSettings (std::initializer_list<std::pair<const char*, const char*>> values) const
    {
        auto settings = openSettings();

        for (const auto& [key, value] : values)
            settings->setValue (key, juce::String (value));

        // ASSERT in a void helper only returns from the helper; the calling test still continues
        // after a failed save.
        ASSERT_TRUE (settings->saveIfNeeded());
    }

    juce::StringPairArray readBack() const
    {
        // A new PropertiesFile parses the file again, so this returns what is on disk.
        return openSettings()->getAllProperties();
    }

    TemporaryFolder temp;
};

TEST_F (SettingsFileTest, KeywordListsRoundTrip)
{
    TarvolinTrackAbbreviations written;

    for (auto type : allTypes)
        written.setKeywordList (type, TarvolinTrackAbbreviations::getSettingsKey (type) + "Word; 'x;y'");

    // An empty overhead list and a one-word other list give the six remaining types two entries
    // each, 6 × 2 + 1 in all.
    written.setKeywordList (DrumType::overhead, "");
    written.setKeywordList (DrumType::other, "otherWord");

    {
        auto settings = openSettings();
        EXPECT_TRUE (written.saveKeywords (*settings));
        // Written at once, not by the delayed save.
        EXPECT_FALSE (settings->needsToBeSaved());
    }

    const auto stored = readBack();
    // Stored keys are settings names rather than type names: highTom is written under "tomHigh"
    // and overhead under "oh".
    EXPECT_EQ (stored["tomHigh"], "tomHighWord; 'x;y'");
    EXPECT_EQ (stored["hiHat"], "hiHatWord; 'x;y'");
    EXPECT_TRUE (stored.containsKey ("oh"));

    TarvolinTrackAbbreviations loaded;
    // An entry added before loading must be gone afterwards, which the guess for stale.wav checks.
    loaded.getTable().addKeywordList ("stale", DrumType::kick);
    EXPECT_TRUE (loaded.loadKeywords (*openSettings()));

    for (auto type : allTypes)
        EXPECT_EQ (loaded.getKeywordList (type), written.getKeywordList (type)) << getDrumTypeName (type);

    // The table was rebuilt from the lists alone.
    EXPECT_EQ (loaded.getTable().getNumEntries(), 6 * 2 + 1);
    EXPECT_EQ (loaded.getTable().guessDrumType ("/a/stale.wav"), DrumType::other);
    // Matching ignores case, as the upper-case file name shows.
    EXPECT_EQ (loaded.getTable().guessDrumType ("/a/TOMFLOORWORD.wav"), DrumType::floorTom);
    // Only the form with its quotes matches, and with 'x;y' in every list the guess goes to kick.
    EXPECT_EQ (loaded.getTable().guessDrumType ("/a/x;y.wav"), DrumType::other);
    EXPECT_EQ (loaded.getTable().guessDrumType ("/a/'x;y'.wav"), DrumType::kick);
}

TEST_F (SettingsFileTest, LoadingKeywordsNeedsTheKickList)
{
    // Without "kick" nothing is read, even lists that are there.
    writeSettings ({ { "snare", "snareOnly" }, { "tempFileLocation", "/tmp" } });

    TarvolinTrackAbbreviations abbreviations;
    // Defaults are set first, so the failed load can be seen to keep them.
    abbreviations.setDefaultKeywords();
    EXPECT_FALSE (abbreviations.loadKeywords (*openSettings()));
    EXPECT_EQ (abbreviations.getKeywordList (DrumType::snare), "snare; snr; sn");

    // With "kick", a missing list leaves its type without keywords.
    writeSettings ({ { "kick", "k" }, { "other", "" } });
    EXPECT_TRUE (abbreviations.loadKeywords (*openSettings()));
    EXPECT_EQ (abbreviations.getKeywordList (DrumType::overhead), "");
    // snareOnly comes from the first writeSettings call; the second one opened the same file and
    // only added keys.
    EXPECT_EQ (abbreviations.getKeywordList (DrumType::snare), "snareOnly");
    // With no overhead keywords, oh.wav falls back to other.
    EXPECT_EQ (abbreviations.getTable().guessDrumType ("/a/oh.wav"), DrumType::other);
    EXPECT_EQ (abbreviations.getTable().guessDrumType ("/a/k.wav"), DrumType::kick);
}

TEST_F (SettingsFileTest, StartUpGetsStoredOrDefaultLists)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> stored;   // empty: no file
        const char* expectedKickList;
        bool expectStoredKick;
    };

    const Case table[] = {
        { "first start",               {},                                                   "kick; kik; kck; bd; bass_drum; bass_drm; bassdrum; bass", true },
        // Folder keys but no lists: still the defaults, and they are stored.
        { "folders only",              { { "tempFileLocation", "/data" }, { "exportPath", "" } }, "kick; kik; kck; bd; bass_drum; bass_drm; bassdrum; bass", true },
        { "stored lists",              { { "kick", "boom" }, { "exportPath", "" } },         "boom", true },
    };

    for (const auto& c : table)
    {
        // The file is deleted before each case, so one case's keys cannot leak into the next.
        getFile().deleteFile();

        if (! c.stored.empty())
        {
            auto settings = openSettings();

            for (const auto& [key, value] : c.stored)
                settings->setValue (key, juce::String (value));

            ASSERT_TRUE (settings->saveIfNeeded());
        }

        TarvolinTrackAbbreviations abbreviations;
        // Reads the stored lists, or writes the defaults when no kick list is stored; read-back
        // then finds kick on disk in every case.
        abbreviations.loadOrStoreDefaultKeywords (*openSettings());

        EXPECT_EQ (abbreviations.getKeywordList (DrumType::kick), c.expectedKickList) << c.name;
        EXPECT_EQ (readBack()["kick"], c.expectedKickList) << c.name;
        // BD.wav guesses kick only when the kick list holds bd, so the "stored lists" case with
        // only "boom" expects no match.
        EXPECT_EQ (abbreviations.getTable().guessDrumType ("/a/BD.wav") == DrumType::kick,
                   juce::String (c.expectedKickList).contains ("bd")) << c.name;
    }
}

TEST_F (SettingsFileTest, FolderSettingsRoundTrip)
{
    {
        TarvolinSettings settings;
        settings.setPath (Field::tempFileLocation, "/data/scratch");
        // Marking a never-set field as set gives it an empty path, which is then stored as a key
        // with an empty value.
        settings.setUnset (Field::exportPath, false);   // exportPath stays empty

        auto file = openSettings();
        EXPECT_TRUE (settings.saveDefaultPaths (*file));
    }

    const auto stored = readBack();
    EXPECT_EQ (stored["tempFileLocation"], "/data/scratch");
    ASSERT_TRUE (stored.containsKey ("exportPath"));
    EXPECT_EQ (stored["exportPath"], "");

    TarvolinSettings loaded;
    EXPECT_TRUE (loaded.loadPaths (*openSettings()));
    EXPECT_FALSE (loaded.isUnset (Field::tempFileLocation));
    EXPECT_EQ (loaded.getPath (Field::tempFileLocation), "/data/scratch");
    EXPECT_FALSE (loaded.isUnset (Field::exportPath));
    EXPECT_EQ (loaded.getPath (Field::exportPath), "");

    // Back to defaults: both keys go, so the next start has both unset.
    loaded.setUnset (Field::tempFileLocation, true);
    loaded.setUnset (Field::exportPath, true);
    // Unset fields are removed from the file rather than stored empty.
    EXPECT_TRUE (loaded.saveDefaultPaths (*openSettings()));
    EXPECT_FALSE (readBack().containsKey ("tempFileLocation"));
    EXPECT_FALSE (readBack().containsKey ("exportPath"));

    TarvolinSettings fresh;
    EXPECT_TRUE (fresh.loadPaths (*openSettings()));
    EXPECT_TRUE (fresh.isUnset (Field::tempFileLocation));
    EXPECT_TRUE (fresh.isUnset (Field::exportPath));
}

TEST_F (SettingsFileTest, MissingFolderKeysLeaveTheBlockAsItIs)
{
    // Only exportPath is in the file; tempFileLocation's key is missing.
    writeSettings ({ { "exportPath", "kept text" } });

    TarvolinSettings settings;
    settings.setPath (Field::tempFileLocation, "/chosen");
    // A missing key leaves its field as it was, while a present key is read even when the field
    // was unset.
    EXPECT_TRUE (settings.loadPaths (*openSettings()));

    EXPECT_EQ (settings.getPath (Field::tempFileLocation), "/chosen");
    EXPECT_FALSE (settings.isUnset (Field::tempFileLocation));
    EXPECT_EQ (settings.getPath (Field::exportPath), "kept text");
    EXPECT_FALSE (settings.isUnset (Field::exportPath));
}

TEST_F (SettingsFileTest, AnInvalidSettingsFileChangesNothing)
{
    const juce::String garbage ("this is not a settings file <<<");
    ASSERT_TRUE (getFile().replaceWithText (garbage));

    {
        auto file = openSettings();
        // The file exists but does not parse, so every load and save below must return false and
        // change nothing.
        ASSERT_FALSE (file->isValidFile());

        TarvolinSettings settings;
        settings.setPath (Field::tempFileLocation, "/chosen");
        EXPECT_FALSE (settings.loadPaths (*file));
        EXPECT_FALSE (settings.saveDefaultPaths (*file));
        EXPECT_EQ (settings.getPath (Field::tempFileLocation), "/chosen");
        // exportPath was never set, and a new settings object starts with it unset.
        EXPECT_TRUE (settings.isUnset (Field::exportPath));

        TarvolinTrackAbbreviations abbreviations;
        abbreviations.setKeywordList (DrumType::kick, "boom");
        EXPECT_FALSE (abbreviations.loadKeywords (*file));
        EXPECT_FALSE (abbreviations.saveKeywords (*file));
        EXPECT_EQ (abbreviations.getKeywordList (DrumType::kick), "boom");

        // At start-up the defaults are in force, though they cannot be stored.
        TarvolinTrackAbbreviations atStart;
        atStart.loadOrStoreDefaultKeywords (*file);
        EXPECT_EQ (atStart.getKeywordList (DrumType::snare), "snare; snr; sn");
        EXPECT_EQ (atStart.getTable().guessDrumType ("/a/snr.wav"), DrumType::snare);
    }

    // Nothing was written over the user's file.
    EXPECT_EQ (getFile().loadFileAsString(), garbage);
}

TEST_F (SettingsFileTest, ValuesComeBackExactlyAsTheyWereStored)
{
    // The properties file keeps text that parses as XML as an element, and
    // would give back "<bd/>" for "<bd".
    const char* const values[] {
        "<bd", " <bd", "<bd/>", "<bd>kick</bd>", "<TEXT value=\"x\"/>", "<TEXT value=\"x\">", "<?xml version=\"1.0\"?><a/>",
        "a<b; c>d", "&amp; \"quoted\"; 'single'", "tab\tand\nnew line\r", "  spaces around  ", "",
        "\xc3\xa4rger; \xf0\x9f\xa5\x81 drum", "<!-- not a comment -->",
        // The framework's parser would loop for ever on this when saving.
        "<a><?x?>b</a>", "a<?b",
    };

    for (const auto* value : values)
    {
        // Values are decoded as UTF-8, so non-ASCII entries compare as characters.
        const auto text = juce::String (juce::CharPointer_UTF8 (value));
        SCOPED_TRACE (text);
        getFile().deleteFile();

        {
            TarvolinTrackAbbreviations written;

            for (auto type : allTypes)
                written.setKeywordList (type, text);

            TarvolinSettings folders;
            folders.setPath (Field::tempFileLocation, text);
            folders.setPath (Field::exportPath, text);

            auto settings = openSettings();
            ASSERT_TRUE (written.saveKeywords (*settings));
            ASSERT_TRUE (folders.saveDefaultPaths (*settings));
            // saveKeywords writes at once, but folder paths may still be pending, so an explicit
            // save puts both on disk before reopening.
            ASSERT_TRUE (settings->saveIfNeeded());
        }

        TarvolinTrackAbbreviations loaded;
        TarvolinSettings loadedFolders;
        // Reopened from disk, so the comparison covers the stored form of each value.
        auto settings = openSettings();
        ASSERT_TRUE (loaded.loadKeywords (*settings));
        ASSERT_TRUE (loadedFolders.loadPaths (*settings));

        for (auto type : allTypes)
            EXPECT_EQ (loaded.getKeywordList (type), text) << getDrumTypeName (type);

        EXPECT_EQ (loadedFolders.getPath (Field::tempFileLocation), text);
        EXPECT_EQ (loadedFolders.getPath (Field::exportPath), text);
    }
}

TEST_F (SettingsFileTest, DamagedTextFallsBackToDefaultsAndIsWrittenValid)
{
    // Bytes that are not UTF-8 in values and in a key, as another program or
    // a damaged disk may leave them: these once crashed the framework's
    // parser, the keyword parsing and the next save.
    const std::string damaged =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
        "  <VALUE name=\"kick\" val=\"a;\xbb\"/>\n"
        "  <VALUE name=\"snare\" val=\",,\xfa,-,\"/>\n"
        "  <VALUE name=\"tomHigh\" val=\"high; t\xc3\xb6m\"/>\n"
        "  <VALUE name=\"oh\" val=\"\xed\xa0\x80\"/>\n"
        "  <VALUE name=\"tempFileLocation\" val=\"/data/\xff\"/>\n"
        "  <VALUE name=\"exportPath\" val=\"\"/>\n"
        "  <VALUE name=\"LastViewedFolder\" val=\"/home/\xc0\xaf\x80\"/>\n"
        "  <VALUE name=\"bad\xfekey\" val=\"x\"/>\n"
        "</PROPERTIES>\n";
    // Written as raw bytes, so the damaged sequences reach the file unchanged.
    ASSERT_TRUE (getFile().replaceWithData (damaged.data(), damaged.size()));

    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        // A negative delay turns off the timed save, so only the explicit saveIfNeeded below
        // writes.
        options.millisecondsBeforeSaving = -1;
        auto settings = SettingsText::openSettingsFile (getFile(), options, TarvolinTrackAbbreviations::getDefaultKeywordSettings());
        ASSERT_TRUE (settings->isValidFile());

        // The framework never saw the damaged bytes: they were replaced on disk first.
        juce::MemoryBlock opened;
        ASSERT_TRUE (getFile().loadFileAsData (opened));
        EXPECT_TRUE (Utf8Text::isValid (opened.getData(), opened.getSize()));

        TarvolinTrackAbbreviations abbreviations;
        ASSERT_TRUE (abbreviations.loadKeywords (*settings));
        // Lists that held damaged bytes come back as their defaults, while highTom held valid
        // non-ASCII text and keeps it.
        EXPECT_EQ (abbreviations.getKeywordList (DrumType::kick), TarvolinTrackAbbreviations::getDefaultKeywordList (DrumType::kick));
        EXPECT_EQ (abbreviations.getKeywordList (DrumType::snare), "snare; snr; sn");
        EXPECT_EQ (abbreviations.getKeywordList (DrumType::overhead), "oh");
        EXPECT_EQ (abbreviations.getKeywordList (DrumType::highTom), juce::String (juce::CharPointer_UTF8 ("high; t\xc3\xb6m")));
        EXPECT_EQ (abbreviations.getTable().guessDrumType ("/a/BD.wav"), DrumType::kick);

        TarvolinSettings folders;
        ASSERT_TRUE (folders.loadPaths (*settings));
        // The damaged temp path leaves its field unset, while the empty exportPath is a valid
        // value and stays set.
        EXPECT_TRUE (folders.isUnset (Field::tempFileLocation));
        EXPECT_FALSE (folders.isUnset (Field::exportPath));

        // Replacing damaged values changed the open settings, so they are dirty and the save
        // writes the repaired text.
        EXPECT_TRUE (settings->needsToBeSaved());
        ASSERT_TRUE (settings->saveIfNeeded());
    }

    juce::MemoryBlock saved;
    ASSERT_TRUE (getFile().loadFileAsData (saved));
    EXPECT_TRUE (Utf8Text::isValid (saved.getData(), saved.getSize()));
    // 0xfffd is the Unicode replacement character; its absence shows damaged bytes were dropped
    // rather than turned into it.
    EXPECT_FALSE (saved.toString().containsChar (0xfffd)) << "nothing damaged is left";

    const auto stored = readBack();
    EXPECT_EQ (stored["kick"], TarvolinTrackAbbreviations::getDefaultKeywordList (DrumType::kick));
    EXPECT_EQ (stored["snare"], "snare; snr; sn");
    EXPECT_FALSE (stored.containsKey ("tempFileLocation"));
    // The damaged LastViewedFolder entry and the damaged key are gone along with tempFileLocation.
    EXPECT_FALSE (stored.containsKey ("LastViewedFolder"));
    EXPECT_EQ (stored.size(), 5) << "kick, snare, tomHigh, oh and exportPath";
}

TEST_F (SettingsFileTest, FilesTheParserCannotTakeAreNeitherReadNorWritten)
{
    const std::pair<const char*, std::string> files[] {
        { "damaged bytes, and no settings file even then", "\xff\xfe not a settings file \xfa<<<" },
        // The framework's parser loops for ever on an instruction followed by text.
        { "an instruction inside an element", "<?xml version=\"1.0\"?>\n<PROPERTIES><?x?>text<VALUE name=\"kick\" val=\"k\"/></PROPERTIES>\n" },
        { "an instruction in a damaged file", "<PROPERTIES>\xfa<?x?>text</PROPERTIES>" },
    };

    for (const auto& [name, content] : files)
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (getFile().replaceWithData (content.data(), content.size()));

        {
            juce::PropertiesFile::Options options;
            options.storageFormat = juce::PropertiesFile::storeAsXML;
            auto settings = SettingsText::openSettingsFile (getFile(), options, TarvolinTrackAbbreviations::getDefaultKeywordSettings());
            // A file the parser cannot take opens as empty settings.
            EXPECT_EQ (settings->getAllProperties().size(), 0);

            // The program runs on its defaults.
            TarvolinTrackAbbreviations abbreviations;
            abbreviations.loadOrStoreDefaultKeywords (*settings);
            EXPECT_EQ (abbreviations.getKeywordList (DrumType::snare), "snare; snr; sn");
            // Whatever this save does, the bytes are compared afterwards: the file must be
            // unchanged and the folder must hold no extra file.
            settings->saveIfNeeded();
        }

        juce::MemoryBlock after;
        ASSERT_TRUE (getFile().loadFileAsData (after));
        EXPECT_EQ (after, juce::MemoryBlock (content.data(), content.size()));
        EXPECT_EQ (temp.getFolder().getNumberOfChildFiles (juce::File::findFiles), 1);
    }
}

TEST_F (SettingsFileTest, TheLoadersGuardTheirOwnKeysWithoutTheOpeningRepair)
{
    writeSettings ({ { "kick", "boom" }, { "snare", "sn" } });
    auto settings = openSettings();
    // Damaged values placed straight into memory skip the on-disk repair that openSettingsFile
    // performs.
    settings->getAllProperties().set ("snare", juce::String::fromUTF8 ("a;\xbb", 3));
    settings->getAllProperties().set ("exportPath", juce::String::fromUTF8 ("\xfa", 1));

    TarvolinTrackAbbreviations abbreviations;
    ASSERT_TRUE (abbreviations.loadKeywords (*settings));
    EXPECT_EQ (abbreviations.getKeywordList (DrumType::kick), "boom");
    EXPECT_EQ (abbreviations.getKeywordList (DrumType::snare), "snare; snr; sn");
    EXPECT_EQ (settings->getValue ("snare"), "snare; snr; sn") << "the default replaces the damaged list in the file";

    TarvolinSettings folders;
    ASSERT_TRUE (folders.loadPaths (*settings));
    EXPECT_TRUE (folders.isUnset (Field::exportPath));
    // The damaged folder key is removed from the settings, so the field reads as unset.
    EXPECT_FALSE (settings->containsKey ("exportPath"));
}

TEST_F (SettingsFileTest, ResourcePathsResolveBelowTheRoot)
{
    const auto root = temp.getChildFile ("root");
    // The override makes relative resource paths resolve under root.
    setResourceRootOverride (root);

    const auto expected = root.getChildFile ("Resources").getChildFile ("popUp").getChildFile ("popUpBase.png");
    // A leading "./" and no prefix resolve to the same file.
    EXPECT_EQ (getResourceFile ("./Resources/popUp/popUpBase.png"), expected);
    EXPECT_EQ (getResourceFile ("Resources/popUp/popUpBase.png"), expected);
    // A path with ".." can leave the root: it resolves against root's parent, the temporary
    // folder.
    EXPECT_EQ (getResourceFile ("../outside.png"), temp.getChildFile ("outside.png"));
    // Absolute paths ignore the root.
    EXPECT_EQ (getResourceFile ("/abs/file.png"), juce::File ("/abs/file.png"));

    // An empty override goes back to the normal root, so later tests are not affected.
    setResourceRootOverride ({});
    EXPECT_NE (getResourceRoot(), root);
}
}
