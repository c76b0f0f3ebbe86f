// What keeps a user's file safe besides the crash table: one writer per file,
// a file changed behind a group's back, a full disk, write protection, a folder
// where a file should be, and what a stopped run leaves behind.
#include "engine/files/AdvisoryFileLock.h"
#include "engine/files/FileIdentity.h"
#include "engine/model/Group.h"
#include "engine/storage/GroupStorageLayout.h"
#include "engine/storage/StorageFileChange.h"
#include "support/FileSizeLimit.h"
#include "support/StorageCrashOperations.h"
#include "support/StorageTestFiles.h"
#include "support/TemporaryFolder.h"
#include "support/WithoutFileOverride.h"
#include "support/WorkspaceTestBench.h"
#include "workspace/ExportGroupThread.h"
#include "workspace/GroupVRKWriter.h"
#include "workspace/OpenGroupThread.h"
#include "workspace/SaveAsTrackThread.h"
#include "workspace/SaveTrackThread.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace
{
using StorageTestFiles::load;

/** Every file below a folder, hidden ones too, with its bytes. */
std::map<juce::String, juce::MemoryBlock> snapshot (const juce::File& folder)
{
    // Keyed by the path relative to the folder, so two snapshots compare equal only when the same
    // files exist with the same bytes. An added, removed or changed file breaks the equality. Only
    // files are listed, so an empty folder that appears or goes away does not.
    std::map<juce::String, juce::MemoryBlock> files;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        files[entry.getFile().getRelativePathFrom (folder)] = load (entry.getFile());

    return files;
}

/** Another program with a group open on a file: the crash tests' child, which
    keeps the group until this object goes. */
class HoldingProgram
{
public:
    // Starts the crash child in its hold mode, with a pipe on its standard input and another on
    // its standard output, and blocks until the child answers. Once the constructor returns, the
    // other process has either opened the file as a group or been refused. If a pipe cannot be
    // made, nothing is started and held stays false.
    explicit HoldingProgram (const juce::File& file)
    {
        int input[2], output[2];

        if (::pipe (input) != 0 || ::pipe (output) != 0)
            return;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        // The child reads input[0] as its standard input and writes its answer to output[1] as its
        // standard output.
        posix_spawn_file_actions_adddup2 (&actions, input[0], 0);
        posix_spawn_file_actions_adddup2 (&actions, output[1], 1);
        // The child must not keep the write end of its own input. Its read loop ends only when
        // every write end is closed, and the destructor relies on that.
        posix_spawn_file_actions_addclose (&actions, input[1]);
        posix_spawn_file_actions_addclose (&actions, output[0]);

        std::string program (TARVOLIN_STORAGE_CRASH_CHILD), hold ("hold"), path (file.getFullPathName().toStdString());
        char* argv[] = { program.data(), hold.data(), path.data(), nullptr };
        const bool started = posix_spawn (&pid, argv[0], &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy (&actions);
        ::close (input[0]);
        ::close (output[1]);
        // The one write end left open. Closing it later is what tells the child to let the file
        // go.
        toChild = input[1];

        // Zeroed and read with one byte to spare, so the reply stays a terminated string; the
        // child's answer is a single short write. A child that dies before answering closes its
        // end of the pipe, the read returns 0 and held stays false.
        char reply[16] = {};

        if (started && ::read (output[0], reply, sizeof (reply) - 1) > 0)
            held = juce::String (reply).trim() == "held";

        ::close (output[0]);
    }

    // Closing toChild ends the child's standard input, so its read loop returns, it exits and its
    // group is released. Waiting for it means the file is free once the object is gone, which the
    // checks after a HoldingProgram's scope need.
    ~HoldingProgram()
    {
        ::close (toChild);

        // pid stays 0 when the constructor returned before spawning, and then there is nothing to
        // wait for.
        if (pid > 0)
            ::waitpid (pid, nullptr, 0);
    }

    bool held = false;

private:
    pid_t pid = 0;
    int toChild = -1;
};

/** Runs a program, waits for it and returns what it wrote to its standard
    output. LeakSanitizer cannot work across the change of user. */
juce::String runCapturingOutput (const juce::StringArray& arguments, int& exitCode)
{
    // If the pipe cannot be made, it returns an empty string and leaves exitCode as the caller set
    // it, so callers start it at -1.
    int output[2];

    if (::pipe (output) != 0)
        return {};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // Only standard output is captured. Standard error, where the child writes its markers, still
    // goes to the test's own.
    posix_spawn_file_actions_adddup2 (&actions, output[1], 1);
    posix_spawn_file_actions_addclose (&actions, output[0]);

    std::vector<std::string> strings, environment;

    for (const auto& argument : arguments)
        strings.push_back (argument.toStdString());

    // The display belongs to the user who started the tests.
    for (auto** entry = environ; *entry != nullptr; ++entry)
        if (! juce::String (*entry).startsWith ("ASAN_OPTIONS=") && ! juce::String (*entry).startsWith ("DISPLAY="))
            environment.push_back (*entry);

    // With abort_on_error=1, a sanitizer report ends the child by abort, which comes back here as
    // an exit code of -1 instead of a normal exit.
    environment.push_back ("ASAN_OPTIONS=detect_leaks=0:abort_on_error=1");
    std::vector<char*> argv, envp;

    for (auto& text : strings)
        argv.push_back (text.data());

    for (auto& text : environment)
        envp.push_back (text.data());

    argv.push_back (nullptr);
    envp.push_back (nullptr);

    pid_t pid = 0;
    const bool started = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy (&actions);
    ::close (output[1]);

    juce::MemoryOutputStream text;
    char buffer[1024];

    // Reads until end of file before waiting, so a child with much to say never blocks on a full
    // pipe. A read interrupted by a signal is tried again; any other error stops the reading.
    for (ssize_t got; started && (got = ::read (output[0], buffer, sizeof (buffer))) != 0;)
        if (got > 0)
            text.write (buffer, (size_t) got);
        else if (errno != EINTR)
            break;

    ::close (output[0]);
    int status = 0;

    // Retried only while the wait is interrupted by a signal.
    while (started && ::waitpid (pid, &status, 0) < 0 && errno == EINTR) {}

    // -1 when the spawn failed or the child ended by a signal instead of an exit, for example an
    // abort from a sanitizer.
    exitCode = started && WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    return text.toString();
}

// Each test starts from a fresh fixture in a folder named session inside its own temporary folder.
// temp is declared first, so it exists before folder is taken from it.
struct StorageSafetyTest : testing::Test
{
    void SetUp() override   { ASSERT_TRUE (StorageCrashOperations::makeFixture (folder)); }

    juce::File file (const juce::String& name) const     { return folder.getChildFile (name); }

    // A group that fails to open is reported as a test failure but still returned, and the two
    // setter calls run on it either way.
    std::unique_ptr<Group> open (const juce::String& name = "group.vrk")
    {
        auto group = std::make_unique<Group> (file (name).getFullPathName(), thread, nullptr);
        EXPECT_TRUE (group->isLoadedOk());
        group->updatePlaybackTrack (1);
        group->setSelectedTrackKnobs (2.5f, 0.5f, false);
        return group;
    }

    TemporaryFolder temp;
    juce::File folder = temp.getChildFile ("session");
    // Passed to every Group the tests make. Those groups are locals of the test bodies, so they
    // are destroyed before this thread.
    juce::TimeSliceThread thread { "safety test" };
};

//==============================================================================
TEST_F (StorageSafetyTest, AFileAnotherProgramHasOpenIsNeitherOpenedNorReplaced)
{
    const auto storage = file ("group.vrk");
    const auto before = snapshot (folder);

    {
        // Held only within these braces. The checks after the closing brace need the child gone
        // and its hold released.
        HoldingProgram other (storage);
        ASSERT_TRUE (other.held);

        // Opening it for writing is refused, leaving the group with no tracks and a message that
        // names the full path.
        Group refused (storage.getFullPathName(), thread, nullptr);
        EXPECT_FALSE (refused.isLoadedOk());
        EXPECT_EQ (refused.getOpenRefusal(), Group::OpenRefusal::openInAnotherProgram);
        EXPECT_EQ (refused.getNumTracks(), 0);
        EXPECT_EQ (refused.getOpenRefusalMessage(),
                   "The file " + storage.getFullPathName() + " is open in another program, so it cannot be opened "
                   "here. Close it there first. The file is unchanged.");

        // Read as the source of an import, it still serves.
        Group reader (storage.getFullPathName(), thread, nullptr, nullptr, {}, Group::Access::readOnly);
        // Reading only does not need the file to itself, so the fixture's two tracks load despite
        // the hold.
        EXPECT_TRUE (reader.isLoadedOk());
        EXPECT_EQ (reader.getNumTracks(), 2);

        // The workspace's opening says so; its source of an import reads it.
        WorkspaceTestBench bench;
        auto& workspace = bench.makeWorkspace();
        // The opening job fails with the same text the refused group gives, so the user sees one
        // message whichever way the file is opened.
        OpenGroupThread opening (storage.getFullPathName(), workspace);
        EXPECT_EQ (opening.run ({}), JobOutcome::failed);
        EXPECT_EQ (opening.getFailureMessage(), refused.getOpenRefusalMessage());
        const auto source = workspace.createGroupFromFile (storage.getFullPathName());
        ASSERT_NE (source, nullptr);
        EXPECT_EQ (source->getNumTracks(), 2);

        // Nor does a save of another group take its place.
        auto another = open ("earlier.vrk");
        // earlier.vrk is saved as group.vrk. The target is held elsewhere, so the job fails and
        // the group keeps its earlier path.
        SaveAsTrackThread saveAs (*another, file ("earlier.vrk"), storage);
        EXPECT_EQ (saveAs.run ({}), JobOutcome::failed);
        EXPECT_EQ (saveAs.getFailureMessage(), "The group could not be saved as " + storage.getFullPathName()
                                                   + ". The file is open in another program. group.vrk is unchanged.");
        EXPECT_EQ (another->getStoragePath(), file ("earlier.vrk").getFullPathName());
    }

    // None of the refusals, read-only opens or failed saves above wrote, added or removed a file.
    EXPECT_EQ (snapshot (folder), before);

    // Once the other program lets go, it opens.
    Group opened (storage.getFullPathName(), thread, nullptr);
    EXPECT_TRUE (opened.isLoadedOk());
    EXPECT_EQ (opened.getOpenRefusal(), Group::OpenRefusal::none);
    EXPECT_TRUE (opened.getOpenRefusalMessage().isEmpty());
}

TEST_F (StorageSafetyTest, AGroupHoldsItsFilesWhileOpen)
{
    const auto storage = file ("group.vrk");
    auto first = open();

    // Another group of this program, also through another name of the file.
    const auto link = file ("link.vrk");
    // A symbolic link is a second path to the same file. The second group is refused on it too, so
    // the lock follows the file and not the name.
    ASSERT_TRUE (storage.createSymbolicLink (link, true));

    for (auto& path : { storage, link })
    {
        Group second (path.getFullPathName(), thread, nullptr);
        EXPECT_FALSE (second.isLoadedOk());
        EXPECT_EQ (second.getOpenRefusal(), Group::OpenRefusal::openInThisProgram);
        EXPECT_TRUE (second.getOpenRefusalMessage().contains ("is already open in another group"));
    }

    EXPECT_TRUE (first->holdsLockOn (storage));
    EXPECT_TRUE (first->holdsLockOn (link));
    EXPECT_TRUE (AdvisoryFileLock::isLocked (storage));

    // A save under a new name moves the lock onto the new file.
    const auto chosen = file ("chosen.vrk");
    SaveAsTrackThread saveAs (*first, storage, chosen);
    ASSERT_EQ (saveAs.run ({}), JobOutcome::completed);
    EXPECT_TRUE (first->holdsLockOn (chosen));
    EXPECT_FALSE (first->holdsLockOn (storage));
    // Each temporary Group is destroyed at the end of its statement. storage now opens because its
    // lock was let go; chosen is refused because first holds it.
    EXPECT_TRUE (Group (storage.getFullPathName(), thread, nullptr).isLoadedOk());
    EXPECT_FALSE (Group (chosen.getFullPathName(), thread, nullptr).isLoadedOk());

    // Destroying the group releases its last lock.
    first.reset();
    EXPECT_FALSE (AdvisoryFileLock::isLocked (chosen));
    EXPECT_TRUE (Group (chosen.getFullPathName(), thread, nullptr).isLoadedOk());
}

TEST_F (StorageSafetyTest, AGroupOnlyReadingNeverWrites)
{
    // The whole folder is compared at the end, so any write, new temporary or journal from the
    // calls below fails the test.
    const auto before = snapshot (folder);
    Group reader (file ("group.vrk").getFullPathName(), thread, nullptr, nullptr, {}, Group::Access::readOnly);
    ASSERT_TRUE (reader.isLoadedOk());
    EXPECT_FALSE (reader.holdsLockOn (file ("group.vrk")));

    juce::String problem;
    // A change is refused up front, with a reason, by a group opened for reading.
    EXPECT_FALSE (reader.beginStorageChange (0, problem));
    EXPECT_EQ (problem, "the group was opened for reading only");
    // A change made in memory still never reaches the file: writing the trailer reports failure.
    reader.setName ("renamed");
    EXPECT_FALSE (reader.writeStorageTrailer (reader.getStoragePath()));

    SaveTrackThread save (reader);
    EXPECT_EQ (save.run ({}), JobOutcome::failed);
    EXPECT_EQ (snapshot (folder), before);
}

TEST_F (StorageSafetyTest, AFileChangedBehindTheGroupsBackIsNotWritten)
{
    // Each case changes the file after the group opened it and names the reason the failure
    // message must end with.
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> change;
        const char* reason;
    };

    const Case cases[] = {
        { "grown", [] (const juce::File& f) { f.appendText ("more"); },
          "the file was changed by another program since the group opened it" },
        { "shrunk", [] (const juce::File& f) { ::truncate (f.getFullPathName().toRawUTF8(), 100); },
          "the file was changed by another program since the group opened it" },
        { "replaced", [] (const juce::File& f)
          {
              // The copy has the same bytes and is moved over the original, so the path now names
              // another file. Its contents alone do not show the difference, and the expected
              // message says replaced, not changed.
              const auto copy = f.getSiblingFile ("copy.vrk");
              f.copyFileTo (copy);
              copy.moveFileTo (f);
          },
          "the file was replaced by another program since the group opened it" },
        { "removed", [] (const juce::File& f) { f.deleteFile(); },
          "the file was moved or removed by another program since the group opened it" },
    };

    // Four changes, each met once by a save and once by adding a track: eight runs, each on a
    // freshly made fixture.
    for (auto& c : cases)
    {
        for (const bool addTrack : { false, true })
        {
            SCOPED_TRACE (juce::String (c.name) + (addTrack ? ", adding a track" : ", saving"));
            folder.deleteRecursively();
            ASSERT_TRUE (StorageCrashOperations::makeFixture (folder));
            auto group = open();
            const auto storage = file ("group.vrk");
            // The change comes after the open and before the snapshot, so the snapshot holds the
            // changed file, which must then stay as it is.
            c.change (storage);
            const auto before = snapshot (folder);
            juce::String message;

            if (addTrack)
            {
                // The new track is inserted at index 1 as a high tom, and GroupVRKWriter writes it
                // on its own.
                auto added = std::make_unique<Track> (file ("added.wav").getFullPathName(), 1);
                auto& track = *added;
                group->insertTrack (std::move (added), DrumType::highTom, 1);
                GroupVRKWriter writer (*group, track);
                EXPECT_EQ (writer.run ({}), JobOutcome::failed);
                message = writer.getFailureMessage();
            }
            else
            {
                SaveTrackThread save (*group);
                EXPECT_EQ (save.run ({}), JobOutcome::failed);
                message = save.getFailureMessage();
                // A failed save leaves the group marked as modified.
                EXPECT_TRUE (group->isModified());
            }

            EXPECT_TRUE (message.endsWith (juce::String (c.reason) + ". Nothing was written; the file is unchanged."))
                << message;
            EXPECT_EQ (snapshot (folder), before);
        }
    }
}

TEST_F (StorageSafetyTest, AFullDiskOrWriteProtectionLeavesEveryFileAsItWas)
{
    enum class Condition { diskFull, fileProtected, folderProtected };

    struct Case
    {
        const char* name;
        const char* operation;
        Condition condition;
        const char* protectedPath;      // the file or folder made write-protected
        const char* reason;             // what the message says
    };

    // Eleven cases over four operations. reason is only a part of the message, checked with
    // contains.
    const Case cases[] = {
        { "save in place, disk full", "save", Condition::diskFull, "", "the disk is full. The file is unchanged." },
        { "save in place, write-protected file", "save", Condition::fileProtected, "group.vrk",
          "the file is write-protected. Nothing was written; the file is unchanged." },
        { "save in place, write-protected folder", "save", Condition::folderProtected, "",
          "its folder is write-protected, so the change could not be made safely. Nothing was written; the file is unchanged." },
        { "adding a track, disk full", "add", Condition::diskFull, "", "the disk is full. The file is unchanged." },
        { "adding a track, write-protected file", "add", Condition::fileProtected, "group.vrk",
          "the file is write-protected. Nothing was written; the file is unchanged." },
        { "save as, disk full", "saveAs", Condition::diskFull, "", "The copy could not be completed: the disk is full. earlier.vrk is unchanged." },
        { "save as, write-protected folder", "saveAs", Condition::folderProtected, "",
          "The file cannot be created there: the folder is write-protected. earlier.vrk is unchanged." },
        { "save as, write-protected file", "saveAs", Condition::fileProtected, "earlier.vrk",
          "the file is write-protected. Nothing was written; the file is unchanged." },
        { "export, disk full", "export", Condition::diskFull, "", "the disk is full. An earlier export of that name is unchanged." },
        { "export, write-protected folder", "export", Condition::folderProtected, "exports",
          "could not be created: the folder is write-protected." },
        { "export, write-protected earlier export", "export", Condition::fileProtected, "exports/Kick.wav",
          "Kick.wav could not be replaced: the file is write-protected. An earlier export of that name is unchanged." },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        folder.deleteRecursively();
        ASSERT_TRUE (StorageCrashOperations::makeFixture (folder));
        auto group = open();
        const juce::String operation (c.operation);

        // The new trailer is longer than the old one, so it needs more room.
        group->setName ("Session, mixed on a longer evening");
        // Made in every case but inserted only for add. For the other operations it is never used
        // and is freed at the end of the iteration.
        auto added = std::make_unique<Track> (file ("added.wav").getFullPathName(), 1);
        auto& track = *added;

        if (operation == "add")
            group->insertTrack (std::move (added), DrumType::highTom, 1);

        const auto before = snapshot (folder);
        // An empty protectedPath stands for the session folder itself. The disk-full cases get it
        // too but never protect it.
        const auto protectedFile = juce::String (c.protectedPath).isEmpty() ? folder : folder.getChildFile (c.protectedPath);
        juce::String message;

        {
            // Both live only inside these braces, so the limit or the protection state ends before
            // the message and files are checked and before the next case.
            std::optional<FileSizeLimit> limit;
            std::optional<WithoutFileOverride> withoutOverride;

            if (c.condition == Condition::diskFull)
            {
                // Room for what is there (a write past the limit fails even
                // inside a file) and a little more, so the old end can be put back.
                const auto storageSize = file ("group.vrk").getSize();
                // Worked values: a save in place gets exactly the file's present size, so the
                // longer trailer has no room. Adding a track gets that size plus 1000 bytes, a
                // save as gets 100000 bytes and an export gets 1000.
                limit.emplace (operation == "save" ? storageSize : operation == "add" ? storageSize + 1000
                             : operation == "saveAs" ? 100000 : 1000);
            }
            else
            {
                withoutOverride.emplace();
                // Fails the whole test and returns at once if the protection cannot be set.
                ASSERT_TRUE (protectedFile.setReadOnly (true));
            }

            if (operation == "save")
            {
                SaveTrackThread job (*group);
                EXPECT_EQ (job.run ({}), JobOutcome::failed);
                message = job.getFailureMessage();
            }
            else if (operation == "add")
            {
                GroupVRKWriter job (*group, track);
                EXPECT_EQ (job.run ({}), JobOutcome::failed);
                message = job.getFailureMessage();
            }
            else if (operation == "saveAs")
            {
                SaveAsTrackThread job (*group, file ("group.vrk"), file ("earlier.vrk"));
                EXPECT_EQ (job.run ({}), JobOutcome::failed);
                message = job.getFailureMessage();
            }
            else
            {
                // The export reports its problems as a list; joining them lets one contains check
                // find the reason.
                ExportGroupThread job (file ("exports").getFullPathName(), group.get());
                EXPECT_EQ (job.run ({}), JobOutcome::failed);
                message = job.getProblems().joinIntoString ("\n");
            }

            // Lifted before the scope ends, so the next case's deleteRecursively can remove the
            // contents of a protected folder.
            if (c.condition != Condition::diskFull)
                protectedFile.setReadOnly (false);
        }

        EXPECT_TRUE (message.contains (c.reason)) << message;
        // Nothing may be added either: a temporary or journal left by the failed job would show up
        // as a new key.
        EXPECT_EQ (snapshot (folder), before) << "every file as it was, and nothing added";
    }
}

TEST_F (StorageSafetyTest, AFileReplacedAsAWholeKeepsItsModeAndGroup)
{
    struct Case
    {
        const char* operation;
        juce::StringArray targets;
        bool replacesTheFile;
    };

    // replacesTheFile says whether the operation leaves a different file at the path or writes
    // into the same one. Either way, the mode and group must be as they were.
    const Case cases[] = {
        { "save-in-place",               { "group.vrk" }, false },
        { "save-as-over-a-file",         { "earlier.vrk" }, true },
        { "save-after-an-analysis",      { "group.vrk" }, true },
        { "save-with-a-removed-track",   { "group.vrk" }, true },
        { "export-over-earlier-exports", { "exports/Kick.wav", "exports/Snare_Processed.wav" }, true },
    };

    // A group other than the user's own where the system allows it (root may
    // give any): the new file must keep the old one's.
    const auto otherGroup = ::geteuid() == 0 ? (gid_t) 65534 : ::getegid();

    // Two modes times five operations: ten runs, each on a fresh fixture.
    for (const auto mode : { 0600, 0640 })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.operation) + (mode == 0600 ? ", mode 0600" : ", mode 0640"));
            folder.deleteRecursively();
            ASSERT_TRUE (StorageCrashOperations::makeFixture (folder));
            std::vector<FileIdentity> before;

            for (const auto& target : c.targets)
            {
                const auto path = folder.getChildFile (target).getFullPathName();
                ASSERT_EQ (::chmod (path.toRawUTF8(), (mode_t) mode), 0);
                // The owner is left as it is ((uid_t) -1). Only the mode and the group change
                // before the identity is taken.
                ASSERT_EQ (::chown (path.toRawUTF8(), (uid_t) -1, otherGroup), 0);
                before.push_back (FileIdentity::of (folder.getChildFile (target)));
            }

            ASSERT_TRUE (StorageCrashOperations::run (c.operation, folder, [] {}));

            for (size_t i = 0; i < before.size(); ++i)
            {
                const auto target = folder.getChildFile (c.targets[(int) i]);
                struct stat info {};
                ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
                // For a save in place the identity must stay the same; for the others it must
                // differ. The mask 07777 keeps the permission, set-id and sticky bits and drops
                // the file type.
                EXPECT_EQ (! FileIdentity::of (target).isSameFileAs (before[i]), c.replacesTheFile) << target.getFileName();
                EXPECT_EQ (info.st_mode & 07777, (mode_t) mode) << target.getFileName();
                EXPECT_EQ (info.st_gid, otherGroup) << target.getFileName();
            }
        }
    }
}

TEST_F (StorageSafetyTest, AnOrdinaryUserIsRefusedAWriteProtectedFileByEverySave)
{
    // Root writes whatever the protection says: the saves run in a child
    // process as the user "nobody", which needs the fixture folders.
    const bool asRoot = ::geteuid() == 0;
    // Needed only when running as root. For any other user, the child already runs as an ordinary
    // user.
    const juce::File setpriv ("/usr/bin/setpriv");
    ASSERT_TRUE (! asRoot || setpriv.existsAsFile()) << "setpriv (util-linux) is missing";

    struct Case
    {
        const char* operation;
        const char* target;
    };

    // The first is the save in place, whose message every other save gives.
    const Case cases[] = {
        { "save-in-place",          "group.vrk" },
        { "save-as-over-a-file",    "earlier.vrk" },
        { "save-after-an-analysis", "group.vrk" },
    };

    // Empty until the first case, the save in place, fills them. Later messages must equal it with
    // only the path swapped.
    juce::String inPlaceMessage, inPlacePath;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.operation);
        folder.deleteRecursively();
        ASSERT_TRUE (StorageCrashOperations::makeFixture (folder));

        // The temporary folder gets 0755 so another user can pass through it. The session and
        // exports folders get 0777 so that user can also write in them, and the refusal can only
        // come from the file's own protection.
        for (const auto& reachable : { temp.getFolder(), folder, folder.getChildFile ("exports") })
            ASSERT_EQ (::chmod (reachable.getFullPathName().toRawUTF8(), reachable == temp.getFolder() ? 0755 : 0777), 0);

        const auto target = file (c.target);
        // 0444: readable by everyone, writable by no ordinary user.
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0444), 0);
        const auto bytes = load (target);

        juce::StringArray arguments;

        if (asRoot)
            arguments.addArray ({ setpriv.getFullPathName(), "--reuid=nobody", "--regid=nogroup", "--clear-groups" });

        // The child runs the operation. When it does not complete, the child prints the message to
        // its standard output and exits with 1.
        arguments.addArray ({ TARVOLIN_STORAGE_CRASH_CHILD, c.operation, folder.getFullPathName() });
        int exitCode = -1;
        const auto message = runCapturingOutput (arguments, exitCode).trim();

        EXPECT_EQ (exitCode, 1) << message;
        EXPECT_TRUE (message.contains ("the file is write-protected")) << message;

        if (inPlaceMessage.isEmpty())
        {
            inPlaceMessage = message;
            inPlacePath = target.getFullPathName();
        }
        else
        {
            // For save-after-an-analysis the target is group.vrk again, so the replace changes
            // nothing and the two messages must be identical.
            EXPECT_EQ (message, inPlaceMessage.replace (inPlacePath, target.getFullPathName()));
        }

        struct stat info {};
        EXPECT_EQ (load (target), bytes) << "byte for byte";
        ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 07777, (mode_t) 0444);

        // Any file carrying the program's name marker means the refused save left something
        // behind.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
            EXPECT_FALSE (entry.getFile().getFileName().contains (".tarvolin-")) << entry.getFile().getFullPathName();
    }
}

TEST_F (StorageSafetyTest, ASaveOntoAFolderIsRefused)
{
    auto group = open();
    const auto target = file ("Chosen.vrk");
    // A folder named like a group file stands where the save would put the new file.
    ASSERT_TRUE (target.createDirectory());
    const auto before = snapshot (folder);

    SaveAsTrackThread job (*group, file ("group.vrk"), target);
    EXPECT_EQ (job.run ({}), JobOutcome::failed);
    EXPECT_EQ (job.getFailureMessage(), "The group could not be saved as " + target.getFullPathName()
                                            + ". A folder of that name stands there. Nothing was saved.");
    // The snapshot lists only files, so whether the folder is still there is checked separately.
    EXPECT_TRUE (target.isDirectory());
    // The group still points at group.vrk.
    EXPECT_EQ (group->getStoragePath(), file ("group.vrk").getFullPathName());
    EXPECT_EQ (snapshot (folder), before);
}

TEST_F (StorageSafetyTest, WhatAStoppedRunLeftIsPutBackOrRemovedWhenTheFileIsNextOpened)
{
    const auto storage = file ("group.vrk");
    const auto journal = StorageFileChange::getJournalFile (storage);
    const auto original = load (storage);

    // The file and its journal as a run killed in the middle of a change
    // leaves them: the new trailer half written over the old one.
    juce::MemoryBlock cutShort, journalBytes;
    {
        // With original size N, the change begins at N-600. Its journal exists while this object
        // is alive.
        StorageFileChange change (storage, (juce::int64) original.getSize() - 600, true);
        ASSERT_TRUE (change.isReady());
        RawFileWriter writer (storage);
        // 900 zero bytes written from N-600 run 300 bytes past the old end. The cut-short file is
        // N+300 bytes long, with its last 600 original bytes overwritten.
        const juce::MemoryBlock garbage (900, true);
        ASSERT_TRUE (writer.writeAt ((juce::int64) original.getSize() - 600, garbage.getData(), garbage.getSize()));
        cutShort = load (storage);
        journalBytes = load (journal);
        // Rolling back restores the original bytes and removes the journal, as the next checks
        // confirm. The bytes captured above are what a kill before the rollback would have left.
        ASSERT_TRUE (change.rollBack());
    }

    ASSERT_NE (cutShort, original);
    EXPECT_FALSE (journal.exists());
    EXPECT_EQ (load (storage), original);

    struct Case
    {
        const char* name;
        juce::MemoryBlock file, journal;
        bool putBack;
    };

    // The journal less its last five bytes, as a kill while it was being written would leave it.
    const juce::MemoryBlock incomplete (journalBytes.getData(), journalBytes.getSize() - 5);

    // The last region differs: another file of that name, which the journal
    // must not touch.
    auto otherFile = cutShort;
    // Flips the lowest bit of the byte 1000 before the original end, which is 400 bytes before the
    // offset the change began at. Opening must leave these bytes as they are.
    static_cast<char*> (otherFile.getData())[original.getSize() - 1000] ^= 1;

    // putBack says whether opening restores the original. In the other two cases the file keeps
    // the bytes saved for it, and only the journal is removed.
    const Case cases[] = {
        { "a change cut short", cutShort, journalBytes, true },
        { "a journal cut short: the change had not begun", original, incomplete, false },
        { "a journal of another file", otherFile, journalBytes, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StorageTestFiles::save (storage, c.file);
        StorageTestFiles::save (journal, c.journal);

        // Dead temporaries of the file go too; one still being written, and
        // names the program does not give, stay.
        const auto dead = file (".group.vrk.tarvolin-abcdefgh.tmp");
        const auto live = file (".group.vrk.tarvolin-livelive.tmp");
        const auto notOurs = file (".group.vrk.tarvolin-abc.tmp");
        dead.replaceWithText ("left by a killed save");
        notOurs.replaceWithText ("someone else's");
        AdvisoryFileLock::Result result;
        // createIfMissing makes the live temporary, and it stays locked until liveLock is reset.
        auto liveLock = AdvisoryFileLock::acquire (live, result, AdvisoryFileLock::Creation::createIfMissing);

        {
            // In its own scope, so the group and its lock are gone before the files are read back.
            Group group (storage.getFullPathName(), thread, nullptr);
            // A file that was put back must open. In the other cases, it may fail to open.
            EXPECT_TRUE (group.isLoadedOk() || ! c.putBack);
        }

        EXPECT_EQ (load (storage), c.putBack ? original : c.file);
        EXPECT_FALSE (journal.exists());
        EXPECT_FALSE (dead.exists());
        EXPECT_TRUE (live.exists());
        EXPECT_TRUE (notOurs.exists());
        // Released and removed, so the next case starts with none of the three temporaries.
        liveLock.reset();
        live.deleteFile();
        notOurs.deleteFile();
    }
}
}
