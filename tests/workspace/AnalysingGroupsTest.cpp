// Analysing through the workspace: the quick tips once, the large-group
// warning, the refusals in their order, the analysis of one group or of all,
// and what a cancelled or failed analysis leaves behind.
#include "support/AnalysisTestGroups.h"
#include "support/TestAudioFiles.h"
#include "support/WorkspaceTestBench.h"
#include "engine/files/ResourceFiles.h"
#include "engine/files/TarvolinProblemReport.h"
#include "workspace/TarvolinSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Recipe = WorkspaceTestBench::TrackRecipe;

// These strings are compared exactly against the text of the questions the workspace asks.
constexpr auto notChanged = "Group has not changed since the last time you analyzed it.";
constexpr auto hiHatAlone = "In order to analyze the HiHat track a Kick or Snare track has to be present in the Group. "
                            "Add a Kick/Snare track or select Other as the track type.";
constexpr auto noCloseMicrophones = "Group has no close microphones to analyze.";
constexpr auto analysisFailed = "Analyze seems to have failed. Please try again. If the problem persists contact us.";

struct AnalysingGroupsTest : testing::Test
{
    void SetUp() override
    {
        // The test files are short: the short-track warning would come each time.
        bench.writeSettings ({ { TarvolinWorkspace::shortTracksWarningKey, "FALSE" } });
        // The analysis folder is set inside the bench's temporary folder, so analysis output stays
        // within the fixture.
        TarvolinSettings::getInstance().setPath (TarvolinSettings::Field::tempFileLocation,
                                                 bench.temp.getChildFile ("scratch").getFullPathName());
        // The workspace is made only after the settings above are in place.
        bench.makeWorkspace();
    }

    TarvolinWorkspace& workspace()      { return *bench.workspace; }

    // "FALSE" is the value the tips test finds stored once the tips have been shown. Setting it
    // directly skips the tips question.
    void switchTipsOff()                { workspace().getPropertiesFile().setValue (TarvolinWorkspace::analysisTipsKey, "FALSE"); }

    /** A new current group of a kick, a snare and an overhead microphone,
        imported and written through the workspace; its name says which kit. */
    Group* importKit (const juce::String& name, std::uint64_t seed = 1)
    {
        constexpr double rate = 44100.0;
        // At 44100 Hz, 1.5 s gives 66150 samples per file.
        const auto length = (juce::int64) (1.5 * rate);
        const auto kick = AnalysisTestGroups::hits (length, rate, 55.0, 0.5, 0.0, 0.5f, seed);
        // seed + 1 keeps the snare's random content different from the kick's.
        const auto snare = AnalysisTestGroups::hits (length, rate, 190.0, 0.5, 0.25, 0.5f, seed + 1);
        std::vector<float> overhead (kick.size());

        // The overhead mixes both drums at 0.4 each, so for example a kick sample of 0.5 and a
        // snare sample of 0.5 give 0.4.
        for (size_t i = 0; i < overhead.size(); ++i)
            overhead[i] = 0.4f * (kick[i] + snare[i]);

        juce::StringArray paths;

        // The pairs hold pointers, so the sample vectors are not copied for each file.
        for (const auto& [fileName, samples] : { std::pair { "Kick.wav", &kick }, { "Snare.wav", &snare }, { "OH.wav", &overhead } })
        {
            // Each kit has its own folder under audio, so kits with different names write
            // different files.
            const auto file = bench.temp.getChildFile ("audio").getChildFile (name).getChildFile (fileName);
            file.getParentDirectory().createDirectory();

            TestAudioFiles::Recipe recipe;
            recipe.length = length;
            // The channel argument is ignored, so each channel gets sample i. The captured pointer
            // stays valid because write finishes within this scope.
            recipe.generator = [data = samples] (int, juce::int64 i) { return (*data)[(size_t) i]; };
            EXPECT_TRUE (TestAudioFiles::write (file, recipe));
            paths.add (file.getFullPathName());
        }

        auto* group = workspace().newGroup (true, true);
        group->setName (name);
        // The imported files become tracks only after commitPendingTracks, which is why the count
        // is checked after it.
        workspace().importFiles (paths);
        workspace().commitPendingTracks();
        EXPECT_EQ (group->getNumTracks(), 3);
        return group;
    }

    /** Selects the track whose source file has this name. */
    void selectTrack (Group& group, const juce::String& fileName)
    {
        // Tracks are matched on the file name of the track's name. If several match, the last one
        // ends up selected.
        for (int i = 0; i < group.getNumTracks(); ++i)
            if (juce::File (group.getTrackName (i)).getFileName() == fileName)
                workspace().setSelectedTrack (&group, i, true);

        // An ASSERT inside this helper only ends the helper; the calling test carries on.
        ASSERT_EQ (selectedName (group), fileName);
    }

    static juce::String selectedName (const Group& group)
    {
        auto* track = group.getSelectedTrack();
        // A group with no selected track gives an empty string.
        return track != nullptr ? juce::File (track->getPath()).getFileName() : juce::String();
    }

    // Questions titled Warning contribute their message, and all others their title, so refusals
    // are compared by text and other questions by title. from skips questions asked before a case
    // began.
    juce::StringArray getTitlesAndWarnings (size_t from = 0) const
    {
        juce::StringArray asked;
        const auto& questions = bench.prompts.getQuestions();

        for (auto q = questions.begin() + (long) from; q != questions.end(); ++q)
            asked.add (q->question.title == "Warning" ? q->question.message : q->question.title);

        return asked;
    }

    /** The refusal of an analysis folder names it and the page where another is chosen. */
    static void expectFolderRefusal (const juce::String& message, const juce::File& analysisFolder)
    {
        // These checks prove the refusal names the folder and the Folder Setup page, and is not
        // the generic failure message.
        EXPECT_TRUE (message.contains (analysisFolder.getFullPathName())) << message;
        EXPECT_TRUE (message.contains ("Folder Setup")) << message;
        EXPECT_NE (message, analysisFailed);
    }

    AnalysisTestGroups dataFiles;     // the build's analysis data files
    WorkspaceTestBench bench;
};

//==============================================================================
TEST_F (AnalysingGroupsTest, TheQuickTipsComeOnceWhateverTheAnswer)
{
    // A group with only an overhead track fails the checks, so PROCEED leads to a refusal and no
    // analysis job ever runs.
    const auto file = bench.writeGroupFile ("overheads.vrk", { { "OH", 20000, false, DrumType::overhead } });
    ASSERT_NE (workspace().openGroup (file.getFullPathName()), nullptr);

    struct Case { const char* what; const char* press; bool allGroups; std::vector<juce::String> asked; };

    const Case cases[] = {
        { "RETURN stops the flow",                 "RETURN",  false, { TarvolinWorkspace::quickTipsTitle } },
        { "PROCEED goes on to the checks",         "PROCEED", false, { TarvolinWorkspace::quickTipsTitle, noCloseMicrophones } },
        { "RETURN stops analysing all groups too", "RETURN",  true,  { TarvolinWorkspace::quickTipsTitle } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The stored flag is cleared so each case sees the tips again.
        workspace().getPropertiesFile().removeValue (TarvolinWorkspace::analysisTipsKey);
        const auto from = bench.prompts.getQuestions().size();

        // Queues the answer that the bench's prompts give to the next question.
        bench.prompts.pressNext (c.press);
        c.allGroups ? workspace().analyseAllGroups() : workspace().analyseGroupWithChecks();

        EXPECT_EQ (getTitlesAndWarnings (from), juce::StringArray (c.asked.data(), (int) c.asked.size()));
        // The flag is stored as FALSE whichever button was pressed, including RETURN.
        EXPECT_EQ (workspace().getPropertiesFile().getValue (TarvolinWorkspace::analysisTipsKey), "FALSE");

        // Never again.
        const auto next = bench.prompts.getQuestions().size();
        // The flag is no longer cleared, so this second run skips the tips and only the refusal
        // appears.
        workspace().analyseGroupWithChecks();
        EXPECT_EQ (getTitlesAndWarnings (next), juce::StringArray (noCloseMicrophones));
    }

    // front() is the first case's tips question, which is the first question asked in this test.
    const auto& tips = bench.prompts.getQuestions().front().question;
    EXPECT_EQ (tips.message, "To ensure the best possible analysis results:\n"
                             " 1) Please make sure to choose the correct drum type for each track.\n"
                             " 2) Please avoid including tracks consisting exclusively of leakage or silence.\n"
                             " 3) Keep in mind that different track combinations produce different results.\n"
                             "\n"
                             " Would you like to proceed with analysis, or change track settings?");
    // PROCEED returns 1 and is bound to Return; RETURN returns 0 and is bound to Escape.
    ASSERT_EQ (tips.buttons.size(), 2u);
    EXPECT_EQ (tips.buttons[0].text, "PROCEED");
    EXPECT_EQ (tips.buttons[0].result, 1);
    EXPECT_EQ (tips.buttons[0].key, UserPrompts::Key::returnKey);
    EXPECT_EQ (tips.buttons[1].text, "RETURN");
    EXPECT_EQ (tips.buttons[1].result, 0);
    EXPECT_EQ (tips.buttons[1].key, UserPrompts::Key::escapeKey);
    // No job starts, because every flow above stops at the tips or at a refusal.
    EXPECT_TRUE (bench.prompts.getJobs().empty());
}

TEST_F (AnalysingGroupsTest, RefusalsComeInTheirOrderAndChangeNothing)
{
    switchTipsOff();

    struct Case { const char* what; std::vector<Recipe> tracks; bool unchanged; int removed; const char* refusal; };
    // Each recipe is a 20000-sample track named T, with only the drum type varying.
    const auto track = [] (DrumType type) { return Recipe { "T", 20000, false, type }; };

    const Case cases[] = {
        { "unchanged, though it would fail the others too", { track (DrumType::hiHat) }, true, -1, notChanged },
        { "a HiHat with toms only", { track (DrumType::hiHat), track (DrumType::highTom), track (DrumType::floorTom) },
          false, -1, hiHatAlone },
        { "a HiHat whose Kick is removed", { track (DrumType::kick), track (DrumType::hiHat) }, false, 0, hiHatAlone },
        { "overheads and others only", { track (DrumType::overhead), track (DrumType::other) }, false, -1, noCloseMicrophones },
        { "no tracks", {}, false, -1, noCloseMicrophones },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Group* group = nullptr;

        if (c.tracks.empty())
        {
            // A new group is used for the empty case, since it has no tracks to write.
            group = workspace().newGroup (true, true);
        }
        else
        {
            const auto file = bench.writeGroupFile (juce::String (c.what) + ".vrk", c.tracks);
            group = workspace().openGroup (file.getFullPathName());
        }

        ASSERT_NE (group, nullptr);

        if (c.removed >= 0)
            group->removeTrack (c.removed);

        if (c.unchanged)
            group->setNeedsAnalysis (false);

        // These snapshots show the refusal leaves the order, the storage path and the analysis
        // flag untouched.
        const auto order = group->getDisplayOrder();
        const auto path = group->getStoragePath();
        const auto from = bench.prompts.getQuestions().size();

        workspace().analyseGroupWithChecks();

        EXPECT_EQ (getTitlesAndWarnings (from), juce::StringArray (c.refusal));
        EXPECT_EQ (group->getDisplayOrder(), order);
        EXPECT_EQ (group->getStoragePath(), path);
        // needsAnalysis stays false only in the case where it was set false.
        EXPECT_EQ (group->needsAnalysis(), ! c.unchanged);
        EXPECT_TRUE (bench.prompts.getJobs().empty());
    }
}

TEST_F (AnalysingGroupsTest, SeventeenTracksAreWarnedAboutSixteenAreNot)
{
    switchTipsOff();
    const auto largeGroup = TarvolinProblemReport::getMessageForCode (TarvolinProblemReport::largeGroupWarning);

    for (int numTracks : { 16, 17 })
    {
        SCOPED_TRACE (numTracks);
        // 16 and 17 Other tracks; the limit lies between them.
        std::vector<Recipe> tracks ((size_t) numTracks, Recipe { "Other", 20000, false, DrumType::other });
        const auto file = bench.writeGroupFile ("large" + juce::String (numTracks) + ".vrk", tracks);
        ASSERT_NE (workspace().openGroup (file.getFullPathName()), nullptr);

        // An earlier problem is shown with it.
        TarvolinProblemReport::addProblem ("/takes/missing.wav", TarvolinProblemReport::missingFile);
        const auto from = bench.prompts.getQuestions().size();

        workspace().analyseGroupWithChecks();

        // The warning, then the flow goes on (here to a refusal).
        const auto missing = TarvolinProblemReport::getMessageForCode (TarvolinProblemReport::missingFile);
        // With 17 tracks, three questions come: the earlier problem, the large-group warning, then
        // the refusal. With 16 tracks only the refusal comes, and the pending problem is not
        // shown.
        const auto expected = numTracks > 16 ? juce::StringArray { missing, largeGroup, noCloseMicrophones }
                                             : juce::StringArray { noCloseMicrophones };
        EXPECT_EQ (getTitlesAndWarnings (from), expected);

        if (numTracks > 16)
        {
            // This question's message is just "\r\n", so the large-group text in the list comes
            // from its title.
            EXPECT_EQ (bench.prompts.getQuestions()[from + 1].question.message, "\r\n");
        }

        // Clearing after each pass stops the added problem from carrying into the next pass or
        // into other tests.
        TarvolinProblemReport::clear();
    }
}

//==============================================================================
TEST_F (AnalysingGroupsTest, AnAnalysisKeepsTheSelectedTrackAndIsNotRepeated)
{
    auto* group = importKit ("Drums");
    selectTrack (*group, "OH.wav");
    const auto userFile = group->getStoragePath();

    // Tips are left on here, so PROCEED answers them and the analysis goes ahead.
    bench.prompts.pressNext ("PROCEED");
    workspace().analyseGroupWithChecks();

    ASSERT_EQ (bench.prompts.getJobs().size(), 4u);     // three writes, then the analysis
    EXPECT_EQ (bench.prompts.getJobs().back().title, "Analyzing Drums");
    EXPECT_EQ (bench.prompts.getJobs().back().outcome, JobOutcome::completed);
    EXPECT_TRUE (group->isAnalysed());
    EXPECT_FALSE (group->needsAnalysis());
    // After analysing, the group is stored at a different path than the file it was imported to.
    EXPECT_NE (group->getStoragePath(), userFile);
    EXPECT_EQ (selectedName (*group), "OH.wav");
    EXPECT_EQ (workspace().getCurrentGroup(), group);
    // The transport is loaded again with the analysed group's length.
    EXPECT_EQ (bench.transport.getTotalLength(), group->getTotalLength()) << "playing again";
    EXPECT_EQ (getTitlesAndWarnings(), juce::StringArray (TarvolinWorkspace::quickTipsTitle));

    // The second run is refused as unchanged. The question list is read from index 1 to skip the
    // tips, and the job count stays at 4.
    workspace().analyseGroupWithChecks();
    EXPECT_EQ (getTitlesAndWarnings (1), juce::StringArray (notChanged));
    EXPECT_EQ (bench.prompts.getJobs().size(), 4u);
}

TEST_F (AnalysingGroupsTest, ACancelledOrFailedAnalysisLeavesTheGroupAsItWasAndMayBeRetried)
{
    switchTipsOff();
    auto* group = importKit ("Drums");
    // The first analysis completes without any question, since tips are off.
    workspace().analyseGroupWithChecks();
    ASSERT_TRUE (group->isAnalysed());

    // Settings the user made after the analysis, and a change that needs another.
    selectTrack (*group, "Snare.wav");
    group->setSelectedTrackKnobs (3.0f, 0.25f, true);
    // Selecting the track again through the workspace is what puts the stored knob values onto the
    // bench's knobs.
    workspace().setSelectedTrack (group, group->getSelectedTrackIndex(), true);
    ASSERT_EQ (bench.focusKnob.getValue(), 3.0);
    selectTrack (*group, "OH.wav");
    // Changing the overhead's drum type makes the group need another analysis.
    group->setTrackDrumType (group->getSelectedTrackIndex(), DrumType::other);
    selectTrack (*group, "Snare.wav");
    ASSERT_TRUE (group->needsAnalysis());

    // These values describe the state that a cancelled or failed run must leave in place.
    const auto analysedFile = group->getStoragePath();
    const auto order = group->getDisplayOrder();
    const auto fileBytes = juce::File (analysedFile).getSize();
    const auto jobs = bench.prompts.getJobs().size();

    auto expectAsBefore = [&]
    {
        EXPECT_TRUE (group->isAnalysed());
        EXPECT_TRUE (group->needsAnalysis());
        EXPECT_EQ (group->getStoragePath(), analysedFile);
        EXPECT_EQ (juce::File (analysedFile).getSize(), fileBytes);
        EXPECT_EQ (group->getDisplayOrder(), order);
        EXPECT_EQ (selectedName (*group), "Snare.wav");

        const auto knobs = group->getSelectedTrack()->getKnobValues();
        EXPECT_EQ (knobs.focus, 3.0f);
        EXPECT_EQ (knobs.fine, 0.25f);
        EXPECT_TRUE (knobs.bypass);
        EXPECT_EQ (group->getCachedKnobs().focus, 3.0f);
        EXPECT_EQ (bench.focusKnob.getValue(), 3.0);
        EXPECT_EQ (bench.fineKnob.getValue(), 0.25);
        EXPECT_TRUE (bench.bypassButton.getToggleState());
        EXPECT_EQ (bench.transport.getTotalLength(), group->getTotalLength());
    };

    {
        SCOPED_TRACE ("cancelled: nothing is told");
        // The bench cancels the next job at 0.3.
        bench.prompts.cancelNextJobAt (0.3);
        workspace().analyseGroupWithChecks();

        ASSERT_EQ (bench.prompts.getJobs().size(), jobs + 1);
        EXPECT_EQ (bench.prompts.getJobs().back().outcome, JobOutcome::cancelled);
        // Reading from index 0 shows that no question was asked in this whole test so far, and the
        // cancel adds none.
        EXPECT_TRUE (getTitlesAndWarnings().isEmpty());
        expectAsBefore();
    }
    {
        SCOPED_TRACE ("failed: a data file is missing");
        const auto noData = bench.temp.getChildFile ("no-data");
        noData.createDirectory();
        // An empty folder as the resource root makes the analysis data files missing. The root is
        // restored right after, so the retry can find them.
        const auto dataRoot = getResourceRoot();
        setResourceRootOverride (noData);
        workspace().analyseGroupWithChecks();
        setResourceRootOverride (dataRoot);

        EXPECT_EQ (bench.prompts.getJobs().back().outcome, JobOutcome::failed);
        EXPECT_EQ (getTitlesAndWarnings(), juce::StringArray (analysisFailed));
        expectAsBefore();
    }
    {
        SCOPED_TRACE ("retried, as the message asks");
        workspace().analyseGroupWithChecks();

        EXPECT_EQ (bench.prompts.getJobs().back().outcome, JobOutcome::completed);
        // The only message is still the earlier failure; the successful retry adds none.
        EXPECT_EQ (getTitlesAndWarnings().size(), 1) << "no further message";
        EXPECT_FALSE (group->needsAnalysis());
        // A completed retry moves the group to a new analysis file.
        EXPECT_NE (group->getStoragePath(), analysedFile);
        EXPECT_EQ (selectedName (*group), "Snare.wav");
    }
}

TEST_F (AnalysingGroupsTest, AnAnalysisFolderOnAFileIsRefusedWithItsNameAMissingOneIsMade)
{
    switchTipsOff();
    auto* group = importKit ("Drums");
    const auto storagePath = group->getStoragePath();
    const auto jobs = bench.prompts.getJobs().size();
    using Field = TarvolinSettings::Field;

    // A plain file stands where the analysis folder's parent should be.
    const auto notAFolder = bench.temp.getChildFile ("not-a-folder");
    ASSERT_TRUE (notAFolder.replaceWithText ("kept"));
    TarvolinSettings::getInstance().setPath (Field::tempFileLocation, notAFolder.getFullPathName());

    // Both ways of analysing are checked through member-function pointers.
    for (auto analyse : { &TarvolinWorkspace::analyseGroupWithChecks, &TarvolinWorkspace::analyseAllGroups })
    {
        const auto asked = bench.prompts.getQuestions().size();
        (workspace().*analyse)();

        const auto told = getTitlesAndWarnings (asked);
        ASSERT_EQ (told.size(), 1);
        // The refusal names the Tarvolin folder beneath the configured location.
        expectFolderRefusal (told[0], notAFolder.getChildFile ("Tarvolin"));
        EXPECT_EQ (bench.prompts.getJobs().size(), jobs) << "refused before any job";
        EXPECT_FALSE (group->isAnalysed());
        EXPECT_TRUE (group->needsAnalysis());
        EXPECT_EQ (group->getStoragePath(), storagePath);
    }

    // The file standing in the way is neither removed nor overwritten.
    EXPECT_EQ (notAFolder.loadFileAsString(), "kept");

    // A folder that is missing is made, and the analysis goes on; the check
    // leaves nothing behind in it.
    const auto missing = bench.temp.getChildFile ("new").getChildFile ("deeper");
    TarvolinSettings::getInstance().setPath (Field::tempFileLocation, missing.getFullPathName());
    const auto asked = bench.prompts.getQuestions().size();
    workspace().analyseGroupWithChecks();

    EXPECT_TRUE (getTitlesAndWarnings (asked).isEmpty());
    ASSERT_EQ (bench.prompts.getJobs().size(), jobs + 1);
    EXPECT_EQ (bench.prompts.getJobs().back().outcome, JobOutcome::completed);
    EXPECT_TRUE (group->isAnalysed());
    // Exactly one entry is in the new folder, and it is the group's own file, so checking the
    // folder left nothing else there.
    const auto analysisFiles = missing.getChildFile ("Tarvolin").findChildFiles (juce::File::findFilesAndDirectories, false);
    ASSERT_EQ (analysisFiles.size(), 1);
    EXPECT_EQ (analysisFiles[0].getFullPathName(), group->getStoragePath());
}

TEST_F (AnalysingGroupsTest, AFolderTheUserCannotWriteIsRefusedWithItsName)
{
    // Root writes into any folder whatever its modes: the analysis is asked
    // for by a child process running as nobody.
    const bool asRoot = ::geteuid() == 0;

    // The fixture's folder must be open to the child.
    ASSERT_EQ (::chmod (bench.temp.getFolder().getFullPathName().toRawUTF8(), 0755), 0);

    struct Case { const char* name; juce::String setting; juce::File analysisFolder; };
    // locked gets the Tarvolin folder created inside it by the analysis. For open, that folder
    // already exists and is itself locked.
    const auto locked = bench.temp.getChildFile ("locked");
    const auto lockedInside = bench.temp.getChildFile ("open");
    const Case cases[] = {
        { "the analysis folder cannot be made",    locked.getFullPathName(),       locked.getChildFile ("Tarvolin") },
        { "the analysis folder cannot be written", lockedInside.getFullPathName(), lockedInside.getChildFile ("Tarvolin") },
    };

    ASSERT_TRUE (locked.createDirectory());
    ASSERT_TRUE (lockedInside.getChildFile ("Tarvolin").createDirectory());

    const juce::File lockedFolders[] { locked, lockedInside.getChildFile ("Tarvolin") };

    // Open again at the end, so that the fixture can go when the test is not run as root.
    struct Reopen
    {
        ~Reopen()
        {
            for (const auto& folder : folders)
                ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
        }

        // A reference to the array, so the guard reopens exactly the folders locked below.
        const juce::File (&folders)[2];
    } reopen { lockedFolders };

    // 0555 allows reading and entering but not writing.
    for (const auto& folder : lockedFolders)
        ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        juce::StringArray command;

        // As root, setpriv drops the child to nobody and nogroup with no extra groups, so the
        // folder modes take effect.
        if (asRoot)
            command.addArray ({ "setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--" });

        command.addArray ({ TARVOLIN_ANALYSIS_FOLDER_CHILD, c.setting });

        juce::ChildProcess child;
        ASSERT_TRUE (child.start (command));
        // The output is read before waiting, and the exit code is checked with the output
        // attached.
        const auto output = child.readAllProcessOutput();
        ASSERT_TRUE (child.waitForProcessToFinish (120000));
        ASSERT_EQ (child.getExitCode(), 0u) << output;

        juce::StringArray warnings, jobs;

        // Only lines starting with "warning: " or "jobs: " are kept; other output is ignored.
        for (const auto& line : juce::StringArray::fromLines (output))
        {
            if (line.startsWith ("warning: "))
                warnings.add (line.fromFirstOccurrenceOf ("warning: ", false, false));
            else if (line.startsWith ("jobs: "))
                jobs.add (line);
        }

        ASSERT_EQ (warnings.size(), 1) << output;
        expectFolderRefusal (warnings[0], c.analysisFolder);
        // Exactly one jobs line, reporting 0, means the refusal came before any job.
        EXPECT_EQ (jobs.joinIntoString ("\n").toStdString(), "jobs: 0") << output;
        // The parent keeps one entry only if the analysis folder already existed, and none
        // otherwise, so nothing was created beside it.
        EXPECT_EQ (c.analysisFolder.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories),
                   c.analysisFolder.isDirectory() ? 1 : 0);
        EXPECT_EQ (c.analysisFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }
}

TEST_F (AnalysingGroupsTest, AnalysingAllGroupsSkipsWhatCannotBeAnalysedAndEndsOnTheLastGroup)
{
    switchTipsOff();
    // The groups end up as Drums at 0, overheads at 1 and unchanged at 2.
    auto* kit = importKit ("Drums");
    const auto overheads = bench.writeGroupFile ("overheads.vrk", { { "OH", 20000, false, DrumType::overhead } });
    const auto unchanged = bench.writeGroupFile ("unchanged.vrk", { { "Kick", 20000, false, DrumType::kick } });
    ASSERT_NE (workspace().openGroup (overheads.getFullPathName()), nullptr);
    auto* last = workspace().openGroup (unchanged.getFullPathName());
    ASSERT_NE (last, nullptr);
    last->setNeedsAnalysis (false);
    // The run starts from the middle group.
    workspace().setCurrentGroup (1);
    const auto jobs = bench.prompts.getJobs().size();

    workspace().analyseAllGroups();

    // Only Drums is analysed. The overheads group, with no close microphones, and the unchanged
    // group are skipped without any message.
    ASSERT_EQ (bench.prompts.getJobs().size(), jobs + 1);
    EXPECT_EQ (bench.prompts.getJobs().back().title, "Analyzing Drums");
    EXPECT_TRUE (kit->isAnalysed());
    EXPECT_FALSE (kit->needsAnalysis());
    EXPECT_TRUE (workspace().getGroup (1)->needsAnalysis());
    // The run ends with the last group current, and the transport holds that group's single
    // 20000-sample track.
    EXPECT_EQ (workspace().getCurrentGroupIndex(), 2);
    EXPECT_EQ (bench.transport.getTotalLength(), 20000);
    EXPECT_TRUE (getTitlesAndWarnings().isEmpty());

    // Nothing left to analyse: only the last group is made current.
    workspace().setCurrentGroup (0);
    workspace().analyseAllGroups();
    EXPECT_EQ (bench.prompts.getJobs().size(), jobs + 1);
    EXPECT_EQ (workspace().getCurrentGroupIndex(), 2);
}
}
