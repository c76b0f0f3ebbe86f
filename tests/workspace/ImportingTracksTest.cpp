// Tracks come in: files, folders and group files become pending tracks,
// which are then written into their groups; what went wrong is told once;
// a drag that leaves the window takes back what it brought; tracks are
// copied from another group's file.
#include "support/FileSizeLimit.h"
#include "support/StorageTestFiles.h"
#include "support/TestAudioFiles.h"
#include "support/WorkspaceTestBench.h"
#include "engine/files/TarvolinProblemReport.h"
#include "engine/storage/TarvolinFormatReader.h"

#include <gtest/gtest.h>

namespace
{
using Recipe = WorkspaceTestBench::TrackRecipe;
using Code = TarvolinProblemReport::Code;

// Fixture shared by the import tests: each test gets its own bench with a fresh temporary folder,
// scripted prompts and a workspace, and the helpers below turn the workspace's state and the
// prompts it raised into plain values that the tests compare against literal strings and code
// lists.
struct ImportingTracksTest : testing::Test
{
    void SetUp() override
    {
        // Every test file is short: the short-track warning would come each time.
        bench.writeSettings ({ { TarvolinWorkspace::shortTracksWarningKey, "FALSE" } });
        // Made only after the settings are written, so the workspace starts with the short-track
        // warning switched off; tests that need other settings destroy and remake the workspace in
        // the same order.
        bench.makeWorkspace();
    }

    // Dereferences the bench's workspace, so it may only be called while one exists; the last test
    // destroys the bench's workspace and works on a workspace of its own instead.
    TarvolinWorkspace& workspace()      { return *bench.workspace; }

    /** An audio file below the bench's folder "audio". */
    juce::File writeAudio (const juce::String& relativePath, int numChannels = 1, double sampleRate = 44100.0,
                           int bitsPerSample = 24)
    {
        // Everything lands under "audio" in the temporary folder, which the table-driven test
        // deletes between cases; relativePath may hold subfolders such as "kit/sub/e.wav".
        const auto file = bench.temp.getChildFile ("audio").getChildFile (relativePath);
        // Needed for nested names like "folder/b.wav" or "kit/sub/e.wav", whose folders do not
        // exist yet.
        file.getParentDirectory().createDirectory();

        TestAudioFiles::Recipe recipe;
        recipe.numChannels = numChannels;
        recipe.sampleRate = sampleRate;
        recipe.bitsPerSample = bitsPerSample;
        // 20000 is the same length the tests give the tracks inside their group files, so new and
        // existing tracks match in length.
        recipe.length = 20000;
        // EXPECT rather than ASSERT because this helper returns a value; a failed write is
        // reported with its path, and the file object is still returned so the test carries on.
        EXPECT_TRUE (TestAudioFiles::write (file, recipe)) << relativePath;
        return file;
    }

    /** The groups as the tables show them: "name(track track)", new groups
        as "new", "~" after an uncommitted group, ":R" after a right channel
        and "?" after a pending track. */
    juce::String describe() const
    {
        juce::StringArray groups;

        // Groups are described in workspace order, separated by spaces, so an expected string such
        // as "Kit(Kick.wav a.wav?) new~(b.wav?)" also checks where each group was placed.
        for (int g = 0; g < bench.workspace->getNumGroups(); ++g)
        {
            const auto* group = bench.workspace->getGroup (g);
            juce::StringArray tracks;

            // Walks display positions, not track indices: getTrackAtOrderPosition maps a position
            // to an index and returns a negative value past the last shown track, which ends the
            // loop.
            for (int position = 0; group->getTrackAtOrderPosition (position) >= 0; ++position)
            {
                const auto* track = group->getTrack (group->getTrackAtOrderPosition (position)).get();
                auto name = juce::File (track->getPath()).getFileName();

                // Source channels count from 1, so 2 is the right channel of a stereo file; a mono
                // file or the left channel gets no suffix.
                if (track->getSourceChannel() == 2)
                    name << ":R";

                // A track that is not yet imported is one still pending; after commitPendingTracks
                // every written track loses its "?", and refused ones are gone.
                if (! track->isImported())
                    name << "?";

                tracks.add (name);
            }

            // Generated names start with "Group-" and differ from run to run, so they collapse to
            // "new"; e.g. an uncommitted generated group holding one pending a.wav reads
            // "new~(a.wav?)".
            groups.add ((group->getName().startsWith ("Group-") ? juce::String ("new") : group->getName())
                        + (group->isCommitted() ? "" : "~") + "(" + tracks.joinIntoString (" ") + ")");
        }

        return groups.joinIntoString (" ");
    }

    /** The problem codes shown from question `from` on, in order. */
    std::vector<int> getShownProblems (size_t from = 0) const
    {
        std::vector<int> codes;
        // `from` is an index into every question asked so far and must not exceed their count, or
        // the iterator below would pass the end.
        const auto& questions = bench.prompts.getQuestions();

        // Codes 4 and 5 repeat the texts of 2 and 3 and are reported by no flow.
        for (auto asked = questions.begin() + (long) from; asked != questions.end(); ++asked)
            for (int code = 0; code <= TarvolinProblemReport::largeGroupWarning; ++code)
                if (asked->question.title == TarvolinProblemReport::getMessageForCode (static_cast<Code> (code)))
                {
                    codes.push_back (code);
                    break;
                }

        // Questions whose title matches no code, such as "Warning", add nothing, so this list and
        // getWarnings never count the same question.
        return codes;
    }

    // The messages of questions titled "Warning", from question `from` on; problem-code questions
    // are left out because their titles are the code messages.
    juce::StringArray getWarnings (size_t from = 0) const
    {
        juce::StringArray warnings;
        const auto& questions = bench.prompts.getQuestions();

        for (auto asked = questions.begin() + (long) from; asked != questions.end(); ++asked)
            if (asked->question.title == "Warning")
                warnings.add (asked->question.message);

        return warnings;
    }

    // One bench per test: gtest builds a new fixture for each TEST_F, so no files, prompts or
    // groups carry over between tests.
    WorkspaceTestBench bench;
};

//==============================================================================
TEST_F (ImportingTracksTest, FilesFoldersAndGroupFilesGoWhereTheyBelong)
{
    // One row of the import table: setUp prepares the workspace, paths writes and names what is
    // dropped, and the rest is what describe and the prompts must show afterwards.
    struct Case
    {
        const char* what;
        // Functions rather than values, so the files are written only after the audio and groups
        // folders of the previous case have been deleted.
        std::function<void (ImportingTracksTest&)> setUp;
        std::function<juce::StringArray (ImportingTracksTest&)> paths;
        const char* pending;        // after the import
        const char* committed;      // after the commit
        std::vector<int> problems;  // shown by the commit
        // The expected current group index after the commit; -1 means no group is current.
        int currentGroup;
    };

    // Builds a setUp step that writes a one-track group file and opens it; the group is named
    // after the track plus "s", so "Kick" gives the group "Kicks".
    auto openKit = [] (const juce::String& file, const juce::String& name, DrumType type = DrumType::kick)
    {
        return [=] (ImportingTracksTest& t)
        {
            const auto kit = t.bench.writeGroupFile (file, { { name, 20000, false, type } }, {}, name + "s");
            // An ASSERT inside a lambda only returns from the lambda, so a failed open leaves the
            // case running and its later expectations fail instead.
            ASSERT_NE (t.workspace().openGroup (kit.getFullPathName()), nullptr);
        };
    };

    const Case cases[] = {
        { "mono, stereo and five channels, with no group open",
          [] (ImportingTracksTest&) {},
          [] (ImportingTracksTest& t) { return juce::StringArray { t.writeAudio ("mono.wav").getFullPathName(),
                                                                   t.writeAudio ("Snare.wav", 2).getFullPathName(),
                                                                   t.writeAudio ("five.wav", 5).getFullPathName() }; },
          "new~(mono.wav? Snare.wav? Snare.wav:R? five.wav? five.wav:R?)",
          "new(mono.wav Snare.wav Snare.wav:R five.wav five.wav:R)", {}, 0 },

        { "folders: their own files by pattern and name, whatever the letter case",
          [] (ImportingTracksTest&) {},
          [] (ImportingTracksTest& t)
          {
              // Eight names written with audio content in each; the expected order is the .wav
              // files, then the .aif files, each sorted without regard to letter case, while
              // "x.aifx" and "notes.txt" are left out by their names and "sub/e.wav" stays out
              // because only the folder's own files are taken.
              for (auto name : { "b.wav", "KICK.WAV", "A.wav", "D.AIFF", "c.aif", "x.aifx", "notes.txt", "sub/e.wav" })
                  t.writeAudio (juce::String ("kit/") + name);

              // An empty folder still makes a group, shown as "new~()" and committed empty; being
              // the last group made, index 1 ends up current.
              t.bench.temp.getChildFile ("audio/empty").createDirectory();
              return juce::StringArray { t.bench.temp.getChildFile ("audio/kit").getFullPathName(),
                                         t.bench.temp.getChildFile ("audio/empty").getFullPathName() };
          },
          "new~(A.wav? b.wav? KICK.WAV? c.aif? D.AIFF?) new~()",
          "new(A.wav b.wav KICK.WAV c.aif D.AIFF) new()", {}, 1 },

        { "a group file mid-list takes the files after it",
          [] (ImportingTracksTest&) {},
          [] (ImportingTracksTest& t)
          {
              // The group file sits between two audio files: a.wav before it goes to a new group,
              // and b.wav after it joins the group file's group, whose existing Kick shows no "?".
              const auto kit = t.bench.writeGroupFile ("kit.vrk", { { "Kick", 20000, false, DrumType::kick } });
              return juce::StringArray { t.writeAudio ("a.wav").getFullPathName(), kit.getFullPathName(),
                                         t.writeAudio ("b.wav").getFullPathName() };
          },
          "new~(a.wav?) Kit~(Kick.wav b.wav?)",
          "new(a.wav) Kit(Kick.wav b.wav)", {}, 1 },

        { "groups open but none current: the first takes the file",
          [=] (ImportingTracksTest& t)
          {
              openKit ("one.vrk", "One") (t);
              openKit ("two.vrk", "Two") (t);
              // With -1 no group is current, yet the import goes to group 0, which is then current
              // as the expected 0 says.
              t.workspace().setCurrentGroup (-1);
          },
          [] (ImportingTracksTest& t) { return juce::StringArray { t.writeAudio ("a.wav").getFullPathName() }; },
          "Ones(One.wav a.wav?) Twos(Two.wav)",
          "Ones(One.wav a.wav) Twos(Two.wav)", {}, 0 },

        { "a group file already open is skipped, however its path is written",
          openKit ("kit.vrk", "Kick"),
          [] (ImportingTracksTest& t)
          {
              const auto kit = t.bench.temp.getChildFile ("groups/kit.vrk");
              // A quoted path and one that climbs out of "groups" and back in both name the open
              // kit; neither opens a second copy, so only a.wav is added to the open group.
              return juce::StringArray { "\"" + kit.getFullPathName() + "\"",
                                         kit.getParentDirectory().getFullPathName() + "/../groups/kit.vrk",
                                         t.writeAudio ("a.wav").getFullPathName() };
          },
          "Kicks(Kick.wav a.wav?)",
          "Kicks(Kick.wav a.wav)", {}, 0 },

        { "paths that name nothing importable are dropped without a word",
          [] (ImportingTracksTest&) {},
          [] (ImportingTracksTest& t)
          {
              t.writeAudio ("notes.txt");
              // An empty path, a file that does not exist, and a ".txt" file holding audio data:
              // none makes a group, asks a question or becomes current, hence -1.
              return juce::StringArray { {}, t.bench.temp.getChildFile ("audio/missing.wav").getFullPathName(),
                                         t.bench.temp.getChildFile ("audio/notes.txt").getFullPathName() };
          },
          "", "", {}, -1 },

        { "32 kHz is told as unsupported, 48 kHz into 44.1 kHz as another rate",
          openKit ("kit.vrk", "Kick"),
          [] (ImportingTracksTest& t) { return juce::StringArray { t.writeAudio ("odd.wav", 1, 32000.0).getFullPathName(),
                                                                   t.writeAudio ("high.wav", 1, 48000.0).getFullPathName(),
                                                                   t.writeAudio ("ok.wav").getFullPathName() }; },
          "Kicks(Kick.wav odd.wav? high.wav? ok.wav?)",
          "Kicks(Kick.wav ok.wav)", { Code::differentSampleRate, Code::unsupportedSampleRate }, 0 },

        { "a refused first file does not give the group its rate",
          [] (ImportingTracksTest&) {},
          [] (ImportingTracksTest& t) { return juce::StringArray { t.writeAudio ("odd.wav", 1, 32000.0).getFullPathName(),
                                                                   t.writeAudio ("a.wav").getFullPathName(),
                                                                   t.writeAudio ("b.wav").getFullPathName() }; },
          "new~(odd.wav? a.wav? b.wav?)",
          "new(a.wav b.wav)", { Code::unsupportedSampleRate }, 0 },
    };

    // Each case runs from a clean workspace and counts prompts only from its own start, so earlier
    // cases cannot add to its questions or jobs.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Both folders go before the workspace is remade, so names like "kit.vrk" or "a.wav"
        // reused by several cases are written afresh.
        bench.temp.getChildFile ("audio").deleteRecursively();
        bench.temp.getChildFile ("groups").deleteRecursively();
        bench.makeWorkspace();
        c.setUp (*this);
        // Taken after setUp, so the questions and jobs raised by opening a kit there are not
        // counted as the import's.
        const auto questionsBefore = bench.prompts.getQuestions().size();
        const auto jobsBefore = bench.prompts.getJobs().size();

        // The import itself only places pending tracks, every one marked "?", and must raise no
        // question and start no job; everything that can go wrong is told at the commit.
        workspace().importFiles (c.paths (*this));
        EXPECT_EQ (describe(), c.pending);
        EXPECT_EQ (bench.prompts.getQuestions().size(), questionsBefore) << "the import asks nothing";
        EXPECT_EQ (bench.prompts.getJobs().size(), jobsBefore);

        // Writes the pending tracks into their groups; tracks refused here disappear from describe
        // and their codes appear among the questions.
        workspace().commitPendingTracks();
        EXPECT_EQ (describe(), c.committed);
        // E.g. the rate case expects differentSampleRate then unsupportedSampleRate, although
        // odd.wav at 32 kHz comes before high.wav at 48 kHz in the list.
        EXPECT_EQ (getShownProblems (questionsBefore), c.problems);
        // On failure the warning texts are printed, one per line, to show what was told.
        EXPECT_TRUE (getWarnings (questionsBefore).isEmpty()) << getWarnings (questionsBefore).joinIntoString ("\n");
        EXPECT_EQ (workspace().getCurrentGroupIndex(), c.currentGroup);
        // The commit leaves nothing behind in the problem report once it has shown it.
        EXPECT_EQ (TarvolinProblemReport::getNumProblems(), 0);

        // The current group plays what was written.
        if (auto* current = workspace().getCurrentGroup())
        {
            EXPECT_EQ (bench.transport.getTotalLength(), current->getTotalLength());
        }

        // The groups' files hold what they show.
        for (int g = 0; g < workspace().getNumGroups(); ++g)
        {
            auto* group = workspace().getGroup (g);

            // Only groups with tracks are read back; the empty folder's group is not checked this
            // way.
            if (group->getNumTracks() > 0)
            {
                // A second, read-only group over the same storage path shows what really reached
                // the file, not what the open group holds in memory.
                auto copy = workspace().makeGroup (group->getStoragePath(), Group::Access::readOnly);
                EXPECT_EQ (copy->getNumTracks(), group->getNumTracks()) << group->getName();
            }
        }
    }
}

TEST_F (ImportingTracksTest, TheTwoChannelsOfAFileShareTheTypeGuessedFromItsName)
{
    // "Snare" in the file name gives the drum type, and the two channels make two tracks.
    const auto snare = writeAudio ("Snare top.wav", 2);
    workspace().importFiles ({ snare.getFullPathName() });
    workspace().commitPendingTracks();

    auto* group = workspace().getCurrentGroup();
    ASSERT_NE (group, nullptr);
    ASSERT_EQ (group->getNumTracks(), 2);

    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (group->getTrackDrumType (i), DrumType::snare);
        // Track i was taken from source channel i + 1: track 0 from channel 1, track 1 from
        // channel 2.
        EXPECT_EQ (group->getTrack (i)->getSourceChannel(), i + 1);
    }

    // Each holds its own channel.
    auto copy = workspace().makeGroup (group->getStoragePath(), Group::Access::readOnly);
    // readChannel counts channels from 0, while the tracks' source channels count from 1.
    const auto left = TestAudioFiles::readChannel (snare, 0), right = TestAudioFiles::readChannel (snare, 1);

    for (int i = 0; i < 2; ++i)
    {
        auto* track = copy->getTrack (i).get();
        // Each track of the read-back group reads its samples from the group's storage file, so
        // the comparison checks what was written, not the source file.
        ASSERT_EQ (track->readSourceSamples (i, copy->getStoragePath()), JobOutcome::completed);
        const auto& expected = i == 0 ? left : right;
        EXPECT_NEAR (track->getSamples()[1000], expected[1000], 1.0e-5f) << i;
        // Releases the samples read above before the next track reads its own.
        track->freeLayerBuffers();
    }
}

TEST_F (ImportingTracksTest, AFailedWriteTakesItsTrackOutAndEachProblemIsToldOnce)
{
    const auto kit = bench.writeGroupFile ("kit.vrk", { { "Kick", 20000, false, DrumType::kick } });
    ASSERT_NE (workspace().openGroup (kit.getFullPathName()), nullptr);
    // Two files; one of them is deleted between import and commit to make its write fail.
    const auto gone = writeAudio ("gone.wav"), kept = writeAudio ("kept.wav");

    workspace().importFiles ({ gone.getFullPathName(), kept.getFullPathName() });
    // Deleted after the import, so it is accepted as pending and only its write at the commit
    // fails.
    ASSERT_TRUE (gone.deleteFile());
    workspace().commitPendingTracks();

    EXPECT_EQ (describe(), "Kit(Kick.wav kept.wav)");
    // The failure is told as missingFile, and kept.wav is written regardless.
    EXPECT_EQ (getShownProblems(), std::vector<int> { Code::missingFile });

    // Told once: the next commit has nothing to tell.
    const auto asked = bench.prompts.getQuestions().size();
    // Nothing is pending any more, and the missingFile problem was cleared when shown, so no
    // question repeats it.
    workspace().commitPendingTracks();
    EXPECT_EQ (bench.prompts.getQuestions().size(), asked);

    // A write that the disk refuses: the track goes, the file stays as it was,
    // and the reason is told in one warning.
    const auto before = StorageTestFiles::load (kit);
    workspace().importFiles ({ writeAudio ("big.wav").getFullPathName() });

    {
        // Allows the file to grow by only 1000 bytes while this block runs; the 20000 samples of
        // big.wav need far more, so the write is refused; the limit ends at the closing brace,
        // before the checks.
        const FileSizeLimit limit ((long long) before.getSize() + 1000);
        workspace().commitPendingTracks();
    }

    EXPECT_EQ (describe(), "Kit(Kick.wav kept.wav)");
    EXPECT_EQ (StorageTestFiles::load (kit), before);
    // getWarnings counts from the first question: the missingFile problem had a code title, so
    // this is the one warning, naming the group file and saying the disk is full.
    ASSERT_EQ (getWarnings().size(), 1);
    EXPECT_TRUE (getWarnings()[0].contains (kit.getFullPathName())) << getWarnings()[0];
    EXPECT_TRUE (getWarnings()[0].contains ("full")) << getWarnings()[0];
}

TEST_F (ImportingTracksTest, WhileTheProblemsAreShownTheGroupFileHoldsEveryWrittenTrackAndNoRefusedOne)
{
    // The problems come after every write, before the refused tracks are
    // taken out: a program that dies there leaves the file as it is then.
    struct Case
    {
        // The case name shown by SCOPED_TRACE; sources are file names where "r48" and "r32" mark
        // the rates that are refused.
        const char* name;
        juce::StringArray sources;
    };

    const Case cases[] = {
        { "refused first",         { "r48.wav", "a.wav", "b.wav" } },
        { "refused in the middle", { "a.wav", "r32.wav", "b.wav" } },
        { "refused last",          { "a.wav", "b.wav", "r48.wav" } },
        { "two refused",           { "r48.wav", "a.wav", "r32.wav", "b.wav" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        bench.makeWorkspace();
        // Written again for each case so every case starts from the same one-track group file.
        const auto kit = bench.writeGroupFile ("kit.vrk", { { "Kick", 20000, false, DrumType::kick } });
        ASSERT_NE (workspace().openGroup (kit.getFullPathName()), nullptr);

        // written starts with the path stored for the existing Kick track and gains each accepted
        // source, giving the names the file must list while the problems are shown.
        juce::StringArray paths, written { "/takes/Kick.wav" };

        for (const auto& source : c.sources)
        {
            const auto rate = source == "r48.wav" ? 48000.0 : source == "r32.wav" ? 32000.0 : 44100.0;
            paths.add (writeAudio (source, 1, rate).getFullPathName());

            // Only 44.1 kHz files match the group's rate; the others are refused and must never be
            // in the file.
            if (rate == 44100.0)
                written.add (paths.strings.getLast());
        }

        int numChecked = 0;

        // The callback captures this iteration's locals by reference, so it is cleared again after
        // the commit, before they go out of scope.
        bench.prompts.setWhileShowing ([&] (ScriptedPrompts::Moment moment, const juce::String&)
        {
            // Checks only the first question shown; numChecked++ counts every shown question, so
            // later ones return at once.
            if (moment != ScriptedPrompts::Moment::questionShown || numChecked++ > 0)
                return;

            TarvolinFormatReader reader (kit.createInputStream().release());
            // An ASSERT here returns from the callback only; the commit goes on and the later
            // checks still run.
            ASSERT_TRUE (reader.isValid());
            EXPECT_EQ (reader.getTrackNames(), written);

            // Starts at 1 because record 0 is the existing Kick, which has no audio file of its
            // own in this folder.
            for (int i = 1; i < reader.getNumRecords(); ++i)
            {
                const auto expected = TestAudioFiles::readChannel (juce::File (written[i]));
                std::vector<float> stored (expected.size());
                auto* destination = stored.data();
                reader.setCurrentTrack (i);
                ASSERT_TRUE (reader.readFloatSamples (&destination, 1, 0, 0, (int) stored.size()));
                // Exact equality: the stored samples must be those of the source file, record by
                // record, in the order of written.
                EXPECT_EQ (stored, expected) << written[i];
            }
        });

        workspace().importFiles (paths);
        workspace().commitPendingTracks();
        bench.prompts.setWhileShowing ({});

        // Shows that the callback really ran; without it the checks inside could pass by never
        // running.
        EXPECT_GT (numChecked, 0) << "the problems were shown";
        EXPECT_EQ (describe(), "Kit(Kick.wav a.wav b.wav)");
        TarvolinFormatReader reader (kit.createInputStream().release());
        ASSERT_TRUE (reader.isValid());
        // After the refused tracks are taken out, the file lists the same names as it did while
        // the problems were shown.
        EXPECT_EQ (reader.getTrackNames(), written);
    }
}

TEST_F (ImportingTracksTest, ADragThatLeavesTakesBackWhatItBroughtOnly)
{
    // Kit is opened; other.vrk is only written, to be brought in by the drag as a group file.
    const auto kit = bench.writeGroupFile ("kit.vrk", { { "Kick", 20000, false, DrumType::kick } });
    const auto other = bench.writeGroupFile ("other.vrk", { { "Snare", 20000, false, DrumType::snare } }, {}, "Other");
    ASSERT_NE (workspace().openGroup (kit.getFullPathName()), nullptr);
    writeAudio ("folder/b.wav");
    const auto kitBytes = StorageTestFiles::load (kit);

    // One of each kind: a file into the open Kit, a folder into a new group, a group file that
    // opens as a group, and a file after it that joins that group.
    workspace().importFiles ({ writeAudio ("a.wav").getFullPathName(),
                               bench.temp.getChildFile ("audio/folder").getFullPathName(),
                               other.getFullPathName(),
                               writeAudio ("c.wav").getFullPathName() });
    EXPECT_EQ (describe(), "Kit(Kick.wav a.wav?) new~(b.wav?) Other~(Snare.wav c.wav?)");
    // The broadcasts of the import are taken and ignored, so the check below concerns only the
    // removal steps.
    bench.takeBroadcast();

    // What the window does when the drag leaves.
    workspace().removePendingTracks();

    // Counts down so that removing group g does not shift the groups still to visit.
    for (int g = workspace().getNumGroups(); --g >= 0;)
        if (! workspace().getGroup (g)->isCommitted())
            workspace().removeGroup (g);

    EXPECT_EQ (describe(), "Kit(Kick.wav)");
    EXPECT_TRUE (bench.takeBroadcast());
    EXPECT_TRUE (bench.prompts.getQuestions().empty());
    EXPECT_TRUE (bench.prompts.getJobs().empty());
    // The group file the drag opened is only closed, never deleted.
    EXPECT_TRUE (other.existsAsFile());
    // The pending a.wav was never written, so Kit's file is byte for byte as before.
    EXPECT_EQ (StorageTestFiles::load (kit), kitBytes);
    EXPECT_EQ (bench.getWorkingFiles().size(), 0) << "the new group's working file";
}

TEST_F (ImportingTracksTest, AGroupFileThatDoesNotOpenIsToldWhenTheImportIsCommitted)
{
    const auto broken = bench.temp.getChildFile ("broken.vrk");
    ASSERT_TRUE (broken.replaceWithText ("not a group"));

    workspace().importFiles ({ broken.getFullPathName() });
    // An unreadable group file makes no group, and the import stays silent about it.
    EXPECT_EQ (workspace().getNumGroups(), 0);
    EXPECT_TRUE (bench.prompts.getQuestions().empty());

    // The warning kept from the import is told here, once, with the file's full path.
    workspace().commitPendingTracks();
    EXPECT_EQ (getWarnings(), juce::StringArray ("The file " + broken.getFullPathName() + " could not be opened as a group."));

    // Not when the drag that brought it left the window.
    workspace().importFiles ({ broken.getFullPathName() });
    workspace().removePendingTracks();
    workspace().commitPendingTracks();
    EXPECT_EQ (getWarnings().size(), 1);

    // A file another group keeps (an analysed group keeps the user's file
    // until it is saved) is told as open, not as unreadable.
    const auto kept = bench.writeGroupFile ("kept.vrk", { { "Kick", 20000, false, DrumType::kick } });
    // A committed new group given the kept file's name, which the ASSERT below confirms it locks.
    auto* keeper = workspace().newGroup (true, true);
    ASSERT_NE (keeper, nullptr);
    keeper->setFileName (kept.getFullPathName());
    ASSERT_TRUE (keeper->holdsLockOn (kept));

    workspace().importFiles ({ kept.getFullPathName() });
    workspace().commitPendingTracks();
    // No group is opened for the locked file; the new group is still the only one.
    EXPECT_EQ (workspace().getNumGroups(), 1);
    // The first warning is the broken file's; the second is this one.
    ASSERT_EQ (getWarnings().size(), 2);
    EXPECT_EQ (getWarnings()[1], "The file " + kept.getFullPathName() + " is already open in another group. The file is unchanged.");
}

//==============================================================================
TEST_F (ImportingTracksTest, TracksCopiedFromAnotherGroupFile)
{
    const auto kit = bench.writeGroupFile ("kit.vrk", { { "Kick", 20000, false, DrumType::kick } });
    // Three 30000-sample tracks, longer than Kick's 20000, so the transport length shows which
    // group plays.
    const auto source = bench.writeGroupFile ("source.vrk", { { "Snare", 30000, false, DrumType::snare },
                                                             { "Tom", 30000, false, DrumType::lowTom },
                                                             { "OH", 30000, false, DrumType::overhead } }, {}, "Source");
    auto* target = workspace().openGroup (kit.getFullPathName());
    ASSERT_NE (target, nullptr);

    {
        SCOPED_TRACE ("the flagged tracks, one job each");
        // Read for the import only; from owns it and the workspace does not add it.
        auto from = workspace().createGroupFromFile (source.getFullPathName());
        // One flag per source track: Snare and OH are copied, Tom is not, and each copied track is
        // a job of its own, hence two jobs.
        workspace().importTracksFromGroup (from.get(), target, { true, false, true });

        EXPECT_EQ (describe(), "Kit(Kick.wav Snare.wav OH.wav)");
        ASSERT_EQ (bench.prompts.getJobs().size(), 2u);
        EXPECT_EQ (bench.prompts.getJobs()[0].title, "Importing data");
        EXPECT_EQ (workspace().makeGroup (kit.getFullPathName(), Group::Access::readOnly)->getNumTracks(), 3);
        // 30000 is the copied tracks' length, so the transport was given the target after the
        // copies.
        EXPECT_EQ (bench.transport.getTotalLength(), 30000) << "playing the target again";
    }
    {
        SCOPED_TRACE ("a Cancel stops the rest");
        auto from = workspace().createGroupFromFile (source.getFullPathName());
        const auto before = StorageTestFiles::load (kit);
        // Cancels the next job as soon as it starts, so the first of the three flagged tracks
        // stops and the other two never start.
        bench.prompts.cancelNextJobAt (0.0);
        workspace().importTracksFromGroup (from.get(), target, { true, true, true });

        // Two jobs from the block above plus the one cancelled job.
        EXPECT_EQ (bench.prompts.getJobs().size(), 3u);
        EXPECT_EQ (bench.prompts.getJobs().back().outcome, JobOutcome::cancelled);
        EXPECT_EQ (describe(), "Kit(Kick.wav Snare.wav OH.wav)");
        EXPECT_EQ (StorageTestFiles::load (kit), before);
    }
    {
        SCOPED_TRACE ("a track at another rate is refused and told");
        const auto fast = bench.temp.getChildFile ("groups/fast.vrk");
        // A single track at 48000 Hz, a rate other than the target's.
        auto track = StorageTestFiles::makeTrack ("/takes/Fast.wav", 30000, false, 0, 48000.0);
        ASSERT_TRUE (StorageTestFiles::writeGroupFile (fast, { track.get() }, "Fast", { 0 }, false));

        auto from = workspace().createGroupFromFile (fast.getFullPathName());
        ASSERT_NE (from, nullptr);
        workspace().importTracksFromGroup (from.get(), target, { true });

        EXPECT_EQ (describe(), "Kit(Kick.wav Snare.wav OH.wav)");
        // Counted from the first question; the earlier blocks raised none, so this list holds only
        // the refusal.
        EXPECT_EQ (getShownProblems(), std::vector<int> { Code::differentSampleRate });
    }
}

TEST_F (ImportingTracksTest, AFlowCalledWhileAnotherRunsDoesNothing)
{
    // The prompts of a user whose posted commands arrive while a job's window
    // runs the message loop.
    struct ImpatientPrompts : ScriptedPrompts
    {
        // Runs every flow the workspace offers from inside a job, as a message loop would, and
        // records what each returns before letting the job run.
        JobOutcome showJob (Job& job) override
        {
            // Null until the workspace exists and again after the commit, so only the jobs of that
            // commit run the nested calls.
            if (workspace != nullptr)
            {
                EXPECT_TRUE (workspace->isRunningFlow());
                workspace->importFiles ({ lateFile.getFullPathName() });
                workspace->commitPendingTracks();
                workspace->removePendingTracks();
                workspace->analyseGroupWithChecks();
                workspace->analyseAllGroups();
                nestedResults.push_back (workspace->closeAllGroups());
                nestedResults.push_back (workspace->closeGroup (0, false));
                // Recorded as bools so that each flow, whatever it returns, adds one entry to the
                // list compared below.
                nestedResults.push_back (workspace->compactGroup (workspace->getGroup (0)) != nullptr);
                nestedResults.push_back (workspace->saveGroup (0));
                nestedResults.push_back (workspace->duplicateGroup (0) != nullptr);
            }

            return ScriptedPrompts::showJob (job);
        }

        TarvolinWorkspace* workspace = nullptr;
        juce::File lateFile;
        std::vector<bool> nestedResults;
    };

    // The bench's workspace goes first; the test uses a workspace of its own built on these
    // prompts.
    bench.destroyWorkspace();
    ImpatientPrompts prompts;
    prompts.lateFile = writeAudio ("late.wav");
    // Built from the bench's transport, pool and user folder but with the impatient prompts, so
    // its jobs call back into it.
    TarvolinWorkspace impatient (prompts, bench.transport, bench.pool, {}, bench.userFolder);
    prompts.workspace = &impatient;

    impatient.importFiles ({ writeAudio ("a.wav").getFullPathName(), writeAudio ("b.wav").getFullPathName() });
    impatient.commitPendingTracks();
    // Cleared before the checks, so no further job nests calls.
    prompts.workspace = nullptr;

    ASSERT_EQ (impatient.getNumGroups(), 1);
    EXPECT_EQ (impatient.getGroup (0)->getNumTracks(), 2);
    // Two jobs, one per file; the nested calls started none.
    EXPECT_EQ (prompts.getJobs().size(), 2u);
    // Two jobs times five recorded results gives ten, all false: every nested flow did nothing.
    EXPECT_EQ (prompts.nestedResults, std::vector<bool> (10, false));
    EXPECT_TRUE (prompts.getQuestions().empty());
    // The flag is cleared once the outer commit has ended.
    EXPECT_FALSE (impatient.isRunningFlow());
}
}
