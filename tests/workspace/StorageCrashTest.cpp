// Each operation that changes a user's file, killed at every write, cut, sync,
// rename and removal it makes on the files, one case at a time: afterwards every file it changes
// opens as the version before the operation or the one after it, nothing the
// program named is left over once it works on the files again, and running
// the operation again completes it.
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

struct StopBeforeChange {};

struct Operation
{
    const char* name;
    bool setUpWritesFiles;      // the fixture is not yet the "before" version; the operation cannot run again on it
    bool runsAgainOnItsResult;  // running it on the "after" version gives that version again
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
    ASSERT_NE (oldVersions, newVersions);

    for (auto& [file, version] : newVersions)
        ASSERT_NE (version, "<does not open>") << file;

    // Which calls the change makes on the fixture's files.
    copyFolder (pristine, work);
    const auto log = temp.getChildFile ("trace.log");
    const auto traced = runProcess ({ strace.getFullPathName(), "-f", "-qq", "-y", "-s", "64", "-o", log.getFullPathName(),
                                      "-e", "trace=" + injectedCalls.joinIntoString (","),
                                      child.getFullPathName(), operation, work.getFullPathName() });
    ASSERT_TRUE (traced.exited && traced.code == 0);
    int numCases = 0;

    for (auto& [call, numbers] : findCallsOfTheChange (log, folder))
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
                EXPECT_TRUE (version == oldVersions.at (file) || version == newVersions.at (file))
                    << file << " is neither version:\n" << version;
                allOld = allOld && version == oldVersions.at (file);
            }

            // Opening put back any change cut short and removed its journal.
            for (auto& name : findProgramLeftovers (folder))
                EXPECT_FALSE (name.endsWith (".tarvolin-journal")) << name;

            // Working on the files again removes the temporaries of the killed
            // run, and the operation completes.
            if (! GetParam().setUpWritesFiles && (allOld || GetParam().runsAgainOnItsResult))
            {
                EXPECT_TRUE (StorageCrashOperations::run (operation, folder, [] {}));
                EXPECT_EQ (fingerprints (folder), newVersions);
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
                                           Operation { "remove-pending-tracks", true, false },
                                           Operation { "save-as-over-a-file", false, true },
                                           Operation { "export-over-earlier-exports", false, true }),
                          [] (const testing::TestParamInfo<Operation>& each)
                          {
                              return juce::String (each.param.name).replaceCharacter ('-', '_').toStdString();
                          });
}
