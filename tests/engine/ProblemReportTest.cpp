/*
 * Checks a report that collects file paths under problem codes and gives one message per code. The
 * report is state shared across calls, so the fixture clears it before and after each test to keep
 * one test's entries out of the next. Tests add paths with addProblem, then read back the count,
 * hasProblems, the newline-separated path list for each code, and the message text for every code.
 */
#include "engine/files/TarvolinProblemReport.h"

#include <gtest/gtest.h>

namespace
{
using namespace TarvolinProblemReport;

struct ProblemReportTest : testing::Test
{
    void SetUp() override       { TarvolinProblemReport::clear(); }
    void TearDown() override    { TarvolinProblemReport::clear(); }
};

TEST_F (ProblemReportTest, AFileIsListedOnceUnderItsFirstCode)
{
    // A path reported a second time under another code is ignored. The path stays under the code
    // it was first reported with, and the count stays at one.
    TarvolinProblemReport::addProblem ("/a.wav", unreadableFile);
    TarvolinProblemReport::addProblem ("/a.wav", differentSampleRate);

    EXPECT_EQ (TarvolinProblemReport::getNumProblems(), 1);
    // Each path in a list ends with a CR LF pair, the last one included.
    EXPECT_EQ (TarvolinProblemReport::getFilesWithCode (unreadableFile), "/a.wav\r\n");
    EXPECT_EQ (TarvolinProblemReport::getFilesWithCode (differentSampleRate), "");
}

TEST_F (ProblemReportTest, NamesComeInReportOrderAndCompareCaseSensitively)
{
    EXPECT_FALSE (TarvolinProblemReport::hasProblems());

    TarvolinProblemReport::addProblem ("/c.wav", tooShortToAnalyse);
    TarvolinProblemReport::addProblem ("/a.wav", tooShortToAnalyse);
    TarvolinProblemReport::addProblem ("/x.wav", missingFile);
    // "/A.wav" differs from "/a.wav" only in case and still gets its own line, after the paths
    // reported before it.
    TarvolinProblemReport::addProblem ("/A.wav", tooShortToAnalyse);

    EXPECT_TRUE (TarvolinProblemReport::hasProblems());
    EXPECT_EQ (TarvolinProblemReport::getFilesWithCode (tooShortToAnalyse), "/c.wav\r\n/a.wav\r\n/A.wav\r\n");
    EXPECT_EQ (TarvolinProblemReport::getFilesWithCode (missingFile), "/x.wav\r\n");

    TarvolinProblemReport::clear();
    EXPECT_FALSE (TarvolinProblemReport::hasProblems());
    // clear empties every code's list, not just the count.
    EXPECT_EQ (TarvolinProblemReport::getFilesWithCode (tooShortToAnalyse), "");
}

TEST_F (ProblemReportTest, AnEmptyNameIsAnEntry)
{
    // An empty path still gets a line of its own, so the list is only the line separator.
    TarvolinProblemReport::addProblem ("", largeGroupWarning);
    EXPECT_EQ (TarvolinProblemReport::getFilesWithCode (largeGroupWarning), "\r\n");
}

TEST_F (ProblemReportTest, Messages)
{
    // Codes 2 and 4 share one message, as do 3 and 5. Both 12 and -1 get the unclassified text.
    const std::pair<int, const char*> table[] = {
        { 0,  "The following group seems to contain files with different bitrates." },
        { 1,  "The following files have a samplerate which is different from the first track you added in the group." },
        { 2,  "The following files appear to be missing." },
        { 3,  "The following files appear to be corrupted or unsupported." },
        { 4,  "The following files appear to be missing." },
        { 5,  "The following files appear to be corrupted or unsupported." },
        { 6,  "The following files appear to be smaller in length." },
        { 7,  "The following files have unsupported samplerate." },
        { 8,  "The group contains tracks of small duration. In order to get the best possible results, please consider merging groups of smaller tracks." },
        { 9,  "The following files are of too small duration to be analysed. They will be discarded." },
        { 10, "The group contains tracks of large duration. Analysis of extremely large tracks may result in unstable behavior. Please consider splitting the material to smaller groups." },
        { 11, "You are attempting to analyze a large group. To ensure fast and accurate analysis, consider removing any tracks that are unnecessary, empty or consist only of leakage." },
        { 12, "Unclassified error occured." },
        { -1, "Unclassified error occured." },
    };

    // Each int is cast straight to Code, so the table can also check a value such as -1 that no
    // named code has.
    for (const auto& [code, message] : table)
        EXPECT_EQ (TarvolinProblemReport::getMessageForCode (static_cast<Code> (code)), juce::String (message)) << "code " << code;
}
}
