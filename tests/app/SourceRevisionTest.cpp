// The commit the About box names, read by the build's own script: the
// checkout's commit, and "0000000" where there is none to read.
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>

namespace
{
/** Runs a program to its end; its output, or nothing when it failed. */
juce::String run (const juce::StringArray& command)
{
    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return {};

    const auto output = process.readAllProcessOutput();
    return process.waitForProcessToFinish (60000) && process.getExitCode() == 0 ? output : juce::String();
}

/** The revision the script writes for sourceFolder, with PATH as given. */
juce::String revisionFor (const juce::File& sourceFolder, const juce::String& path)
{
    TemporaryFolder output;
    const auto header = output.getChildFile ("TarvolinSourceRevision.h");

    const auto previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    setenv ("PATH", path.toRawUTF8(), 1);
    run ({ TARVOLIN_CMAKE, "-DSOURCE_DIR=" + sourceFolder.getFullPathName(), "-DOUTPUT=" + header.getFullPathName(),
           "-P", juce::File (TARVOLIN_SOURCE_DIR).getChildFile ("cmake/SourceRevision.cmake").getFullPathName() });
    setenv ("PATH", previousPath.toRawUTF8(), 1);

    return header.loadFileAsString().fromFirstOccurrenceOf ("TARVOLIN_SOURCE_REVISION \"", false, false)
                                    .upToFirstOccurrenceOf ("\"", false, false);
}
}

TEST (SourceRevision, TheCheckoutsCommitOrZeroes)
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    const juce::File source (TARVOLIN_SOURCE_DIR);
    const auto head = run ({ "git", "-C", source.getFullPathName(), "rev-parse", "HEAD" }).trim();

    if (head.length() == 40)
    {
        EXPECT_EQ (revisionFor (source, path), head.substring (0, 7));
    }

    TemporaryFolder outside;
    EXPECT_EQ (revisionFor (outside.getFolder(), path), "0000000") << "no checkout";

    // A source unpacked inside some other repository.
    if (head.length() == 40)
    {
        const auto repository = outside.getFolder().getChildFile ("repository");
        const auto unpacked = repository.getChildFile ("tarvolin-2.1.0");
        ASSERT_TRUE (unpacked.createDirectory());
        run ({ "git", "init", "-q", repository.getFullPathName() });
        run ({ "git", "-C", repository.getFullPathName(), "-c", "user.name=test", "-c", "user.email=test@example.com",
               "commit", "-q", "--allow-empty", "-m", "other" });
        ASSERT_EQ (run ({ "git", "-C", repository.getFullPathName(), "rev-parse", "HEAD" }).trim().length(), 40);

        EXPECT_EQ (revisionFor (unpacked, path), "0000000") << "another repository's commit";
    }

    // No git on the search path at all.
    EXPECT_EQ (revisionFor (source, outside.getFolder().getFullPathName()), "0000000") << "git missing";
}
