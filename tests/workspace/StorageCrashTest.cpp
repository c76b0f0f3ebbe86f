// Each operation that changes a user's file, killed at every write, cut, sync,
// rename and removal it makes on the files, one case at a time: afterwards every file it changes
// opens as the version before the operation or the one after it (an import:
// the version before with some of its new tracks, each whole), nothing the
// program named is left over once it works on the files again, and running
// the operation again completes it. An import is also killed while its
// problems are shown.
//
// A child process runs the operation under strace, which kills it (SIGKILL)
// at the n-th call of one system call; a first traced run tells which calls
// belong to the operation and work on the fixture's files and folders.
#include "support/StorageCrashOperations.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <map>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
// Every call that writes, cuts, syncs, renames or removes.
const juce::StringArray injectedCalls { "write", "pwrite64", "ftruncate", "fsync", "fdatasync",
                                        "rename", "renameat", "renameat2", "unlink", "unlinkat" };

const juce::String changeBegins ("tarvolin-crash-child: change begins"), changeEnds ("tarvolin-crash-child: change ends");

juce::File findStrace()
{
    for (auto* path : { "/usr/bin/strace", "/bin/strace" })
        if (juce::File (path).existsAsFile())
            return juce::File (path);

    return {};
}

struct ProcessEnd
{
    bool exited = false, killed = false;
    int code = -1;
};

/** Runs a program and waits for it. LeakSanitizer cannot work under a tracer,
    so the child runs without it. */
ProcessEnd runProcess (const juce::StringArray& arguments)
{
    std::vector<std::string> strings;

    for (auto& argument : arguments)
        strings.push_back (argument.toStdString());

    std::vector<char*> argv;

    for (auto& s : strings)
        argv.push_back (s.data());

    argv.push_back (nullptr);

    std::vector<std::string> environment;

    for (auto** entry = environ; *entry != nullptr; ++entry)
        if (! juce::String (*entry).startsWith ("ASAN_OPTIONS="))
            environment.push_back (*entry);

    environment.push_back ("ASAN_OPTIONS=detect_leaks=0:abort_on_error=1");
    std::vector<char*> envp;

    for (auto& s : environment)
        envp.push_back (s.data());

    envp.push_back (nullptr);

    pid_t pid = 0;
    ProcessEnd end;

    if (posix_spawn (&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return end;

    int status = 0;

    while (waitpid (pid, &status, 0) < 0)
        if (errno != EINTR)
            return end;

    end.exited = WIFEXITED (status);
    end.code = end.exited ? WEXITSTATUS (status) : -1;
    end.killed = WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL;
    return end;
}

/** The calls of the change that work on the fixture's files and folders, by
    system call: the number of each call in the child's main thread, counted
    from its start as strace counts. Calls on other descriptors (the
    sanitizers write to pipes of their own) are left out. */
std::map<juce::String, std::vector<int>> findCallsOfTheChange (const juce::File& log, const juce::File& fixture)
{
    std::map<juce::String, std::vector<int>> calls;
    std::map<juce::String, int> counts;
    juce::StringArray lines;
    log.readLines (lines);

    // The thread that writes the markers runs the operation.
    juce::String mainThread;

    for (auto& line : lines)
        if (line.contains (changeBegins))
            mainThread = line.upToFirstOccurrenceOf (" ", false, false);

    enum { before, during, after } stage = before;

    for (auto& line : lines)
    {
        const auto thread = line.upToFirstOccurrenceOf (" ", false, false);
        const auto call = line.fromFirstOccurrenceOf (" ", false, false).trimStart();

        if (thread != mainThread || call.startsWith ("<...") || ! call.containsChar ('('))
            continue;

        const auto name = call.upToFirstOccurrenceOf ("(", false, false);
        const auto number = ++counts[name];

        if (stage == during && line.contains (changeEnds))
            stage = after;

        // With -y, a descriptor shows the path it is open on.
        if (stage == during && line.contains (fixture.getFullPathName()))
            calls[name].push_back (number);

        if (stage == before && line.contains (changeBegins))
            stage = during;
    }

    return calls;
}

/** Everything in a folder and below it that the program names for itself. */
juce::StringArray findProgramLeftovers (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        if (entry.getFile().getFileName().contains (".tarvolin-"))
            names.add (entry.getFile().getFileName());

    return names;
}

void copyFolder (const juce::File& from, const juce::File& to)
{
    to.deleteRecursively();
    ASSERT_TRUE (from.copyDirectoryTo (to));
}

/** The lines of a storage file's fingerprint: the group's line, then one per track. */
juce::StringArray linesOf (const juce::String& fingerprint)
{
    return juce::StringArray::fromLines (fingerprint);
}

/** True when found is the version before an import with some of the tracks it
    adds, each whole: the version after's first tracks, its group line with
    the display entries of the tracks not yet there left out. */
bool isBetween (const juce::String& found, const juce::String& before, const juce::String& after)
{
    const auto foundLines = linesOf (found), beforeLines = linesOf (before), afterLines = linesOf (after);

    if (foundLines.size() < beforeLines.size() || foundLines.size() > afterLines.size())
        return false;

    for (int i = 1; i < foundLines.size(); ++i)
        if (foundLines[i] != afterLines[i])
            return false;

    const auto numTracks = foundLines.size() - 1;
    auto groupLine = afterLines[0].upToFirstOccurrenceOf (" order", true, false);

    for (const auto& entry : juce::StringArray::fromTokens (afterLines[0].fromFirstOccurrenceOf (" order", false, false), " ", ""))
        if (entry.isNotEmpty() && entry.getIntValue() < numTracks)
            groupLine << " " << entry;

    return foundLines[0] == groupLine;
}

bool opens (const juce::String& fingerprint)
{
    return ! fingerprint.startsWith ("<does not");
}

struct StopBeforeChange {};

struct Operation
{
    const char* name;
    bool setUpWritesFiles;      // the fixture is not yet the "before" version; the operation cannot run again on it
    bool runsAgainOnItsResult;  // running it on the "after" version gives that version again
    bool changesFiles = true;   // false: the files stay as the set-up left them
};

void PrintTo (const Operation& operation, std::ostream* os)    { *os << operation.name; }

struct StorageCrashTest : testing::TestWithParam<Operation>
{
    std::map<juce::String, juce::String> fingerprints (const juce::File& folder) const
    {
        std::map<juce::String, juce::String> result;

        for (auto& file : StorageCrashOperations::getChangedFiles (GetParam().name, folder))
            result[file.getRelativePathFrom (folder)] = StorageCrashOperations::fingerprint (file);

        return result;
    }

    TemporaryFolder temp;
};

//==============================================================================
TEST_P (StorageCrashTest, KilledAtEveryWriteCutSyncAndRenameTheFilesAreTheOldOrTheNewVersion)
{
    const auto strace = findStrace();
    ASSERT_TRUE (strace.existsAsFile()) << "strace is missing (./build.sh test installs it)";

    const juce::File child (TARVOLIN_STORAGE_CRASH_CHILD);
    const juce::String operation (GetParam().name);
    const auto pristine = temp.getChildFile ("pristine");
    ASSERT_TRUE (StorageCrashOperations::makeFixture (pristine));

    // Every run works in the same folder: the tracks' paths name it.
    const auto folder = temp.getChildFile ("case");
    const auto& work = folder;

    // The versions before and after the change.
    copyFolder (pristine, work);

    if (GetParam().setUpWritesFiles)
    {
        try
        {
            StorageCrashOperations::run (operation, work, [] { throw StopBeforeChange(); });
            FAIL() << "the change was never reached";
        }
        catch (const StopBeforeChange&) {}
    }

    const auto oldVersions = fingerprints (work);
    copyFolder (pristine, work);
    const auto whole = runProcess ({ child.getFullPathName(), operation, work.getFullPathName() });
    ASSERT_TRUE (whole.exited && whole.code == 0) << "the operation does not complete without a kill";
    const auto newVersions = fingerprints (work);

    // Both versions open, with every track's samples: a kill that leaves the
    // old one must leave a file the user can open.
    for (const auto* versions : { &oldVersions, &newVersions })
        for (auto& [file, version] : *versions)
            ASSERT_TRUE (opens (version)) << file << (versions == &oldVersions ? " before" : " after") << ": " << version;

    const bool addsTracks = StorageCrashOperations::isImport (operation);

    if (GetParam().changesFiles)
    {
        ASSERT_NE (oldVersions, newVersions);
    }
    else
    {
        ASSERT_EQ (oldVersions, newVersions);
    }

    if (addsTracks)
    {
        for (auto& [file, version] : newVersions)
            ASSERT_TRUE (isBetween (oldVersions.at (file), oldVersions.at (file), version)) << "the import adds tracks after the old ones";
    }

    // Which calls the change makes on the fixture's files.
    copyFolder (pristine, work);
    const auto log = temp.getChildFile ("trace.log");
    const auto traced = runProcess ({ strace.getFullPathName(), "-f", "-qq", "-y", "-s", "64", "-o", log.getFullPathName(),
                                      "-e", "trace=" + injectedCalls.joinIntoString (","),
                                      child.getFullPathName(), operation, work.getFullPathName() });
    ASSERT_TRUE (traced.exited && traced.code == 0);
    int numCases = 0;
    const auto calls = findCallsOfTheChange (log, folder);

    if (! GetParam().changesFiles)
    {
        EXPECT_TRUE (calls.empty()) << "the operation writes, cuts or renames the files";
        return;
    }

    for (auto& [call, numbers] : calls)
    {
        for (size_t i = 0; i < numbers.size(); ++i)
        {
            const auto when = numbers[i];
            SCOPED_TRACE (operation + ", killed at " + call + " " + juce::String ((int) i + 1) + " of "
                          + juce::String ((int) numbers.size()) + " (call " + juce::String (when) + " of the process)");
            ++numCases;

            copyFolder (pristine, folder);
            const auto killed = runProcess ({ strace.getFullPathName(), "-f", "-qq", "-o", "/dev/null",
                                              "-e", "trace=" + call,
                                              "-e", "inject=" + call + ":signal=KILL:when=" + juce::String (when),
                                              child.getFullPathName(), operation, folder.getFullPathName() });
            ASSERT_TRUE (killed.killed) << "the child was not killed there";

            // Opened as the program opens them, each file is one version or the other.
            const auto found = fingerprints (folder);
            bool allOld = true;

            for (auto& [file, version] : found)
            {
                const auto& before = oldVersions.at (file);
                const auto& after = newVersions.at (file);

                if (addsTracks)
                {
                    EXPECT_TRUE (isBetween (version, before, after))
                        << file << " is not the version before with whole new tracks:\n" << version;
                }
                else
                {
                    EXPECT_TRUE (version == before || version == after) << file << " is neither version:\n" << version;
                }

                allOld = allOld && version == before;
            }

            // Opening put back any change cut short and removed its journal.
            for (auto& name : findProgramLeftovers (folder))
                EXPECT_FALSE (name.endsWith (".tarvolin-journal")) << name;

            // Working on the files again removes the temporaries of the killed
            // run, and the operation completes.
            if (! GetParam().setUpWritesFiles && (allOld || GetParam().runsAgainOnItsResult || addsTracks))
            {
                EXPECT_TRUE (StorageCrashOperations::run (operation, folder, [] {}));
                const auto again = fingerprints (folder);

                // An import run again after some of its tracks went in adds all of them once more.
                if (allOld || ! addsTracks)
                {
                    EXPECT_EQ (again, newVersions);
                }
                else
                {
                    for (auto& [file, version] : again)
                        EXPECT_TRUE (opens (version) && linesOf (version).size() == linesOf (found.at (file)).size()
                                                        + linesOf (newVersions.at (file)).size() - linesOf (oldVersions.at (file)).size())
                            << file << ":\n" << version;
                }

                EXPECT_EQ (findProgramLeftovers (folder), juce::StringArray());
            }
        }
    }

    EXPECT_GT (numCases, 3) << "the trace found too few calls of the change";
    std::printf ("%s: %d kills\n", operation.toRawUTF8(), numCases);
}

INSTANTIATE_TEST_SUITE_P (Operations, StorageCrashTest,
                          testing::Values (Operation { "save-in-place", false, false },
                                           Operation { "add-track", false, false },
                                           Operation { "remove-pending-tracks", true, false, false },
                                           Operation { "save-as-over-a-file", false, true },
                                           Operation { "save-after-an-analysis", false, false },
                                           Operation { "save-with-a-removed-track", false, false },
                                           Operation { "export-over-earlier-exports", false, true },
                                           Operation { "import-two-tracks", false, false },
                                           Operation { "import-three-tracks", false, false },
                                           Operation { "import-refused-first", false, false },
                                           Operation { "import-refused-in-the-middle", false, false },
                                           Operation { "import-refused-last", false, false },
                                           Operation { "import-two-refused", false, false },
                                           Operation { "import-from-another-group", false, false }),
                          [] (const testing::TestParamInfo<Operation>& each)
                          {
                              return juce::String (each.param.name).replaceCharacter ('-', '_').toStdString();
                          });

//==============================================================================
TEST (StorageCrashAtTheProblemDialog, KilledWhileAnImportsProblemsAreShownTheFileHoldsTheTracksWritten)
{
    // The problems are shown once every track has been written or refused;
    // a program that dies there (a crash, a power cut, a logout) must have
    // left the user's file with the written tracks and no refused one.
    const juce::File child (TARVOLIN_STORAGE_CRASH_CHILD);
    TemporaryFolder temp;
    const auto pristine = temp.getChildFile ("pristine");
    const auto folder = temp.getChildFile ("case");
    ASSERT_TRUE (StorageCrashOperations::makeFixture (pristine));
    const auto file = folder.getChildFile ("group.vrk");

    for (const auto& operation : StorageCrashOperations::getNames())
    {
        if (! StorageCrashOperations::isImport (operation) || operation == "import-from-another-group")
            continue;

        SCOPED_TRACE (operation);
        copyFolder (pristine, folder);
        const auto before = StorageCrashOperations::fingerprint (file);
        ASSERT_TRUE (runProcess ({ child.getFullPathName(), operation, folder.getFullPathName() }).code == 0);
        const auto after = StorageCrashOperations::fingerprint (file);

        copyFolder (pristine, folder);
        const auto killed = runProcess ({ child.getFullPathName(), operation, folder.getFullPathName(), "kill-at-question" });
        ASSERT_TRUE (killed.killed) << "the child was not killed at the question";

        EXPECT_EQ (StorageCrashOperations::fingerprint (file), after) << "every track that was written, none refused";
        EXPECT_TRUE (isBetween (after, before, after));
        EXPECT_EQ (findProgramLeftovers (folder), juce::StringArray()) << "no journal is left";

        EXPECT_TRUE (StorageCrashOperations::run (operation, folder, [] {})) << "the import runs again";
        EXPECT_TRUE (opens (StorageCrashOperations::fingerprint (file)));
    }
}
}
