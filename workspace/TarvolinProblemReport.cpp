/*
 * Keeps one process-wide list of problem files, each with a code. addProblem fills it, the report
 * reads it back code by code, and clear empties it. The two arrays stay in step: the name at index
 * i has the code at index i.
 */
#include "TarvolinProblemReport.h"

namespace TarvolinProblemReport
{
namespace
{
    struct ProblemList
    {
        juce::StringArray fileNames;
        juce::Array<int> codes;
    };

    ProblemList& getList()
    {
        static ProblemList list;
        return list;
    }
}

void addProblem (const juce::String& fileName, int code)
{
    auto& list = getList();

    // A name already listed, compared case-sensitively, keeps its first code, and the later code
    // for it is dropped.
    if (list.fileNames.contains (fileName, false))
        return;

    list.fileNames.add (fileName);
    list.codes.add (code);
}

bool hasProblems()
{
    return ! getList().fileNames.isEmpty();
}

juce::String getMessageForCode (int code)
{
    switch (code)
    {
        case 0:  return "The following group seems to contain files with different bitrates.";
        case 1:  return "The following files have a samplerate which is different from the first track you added in the group.";
        // Codes 2 and 4, and likewise 3 and 5, share a message, but getFilesWithCode still lists
        // each code's files apart.
        case 2:
        case 4:  return "The following files appear to be missing.";
        case 3:
        case 5:  return "The following files appear to be corrupted or unsupported.";
        case 6:  return "The following files appear to be smaller in length.";
        case 7:  return "The following files have unsupported samplerate.";
        case 8:  return "The group contains tracks of small duration. In order to get the best possible results, please consider merging groups of smaller tracks.";
        case 9:  return "The following files are of too small duration to be analysed. They will be discarded.";
        case 10: return "The group contains tracks of large duration. Analysis of extremely large tracks may result in unstable behavior. Please consider splitting the material to smaller groups.";
        case 11: return "You are attempting to analyze a large group. To ensure fast and accurate analysis, consider removing any tracks that are unnecessary, empty or consist only of leakage.";
        default: return "Unclassified error occured.";
    }
}

juce::String getFilesWithCode (int code)
{
    const auto& list = getList();
    juce::String text;

    // Each matching name is followed by CR LF, so a code with no files gives an empty text.
    for (int i = 0; i < list.fileNames.size(); ++i)
        if (list.codes.getUnchecked (i) == code)
            text << list.fileNames[i] << "\r\n";

    return text;
}

int getNumProblems()
{
    // Counts files, not distinct codes.
    return getList().fileNames.size();
}

void clear()
{
    auto& list = getList();
    list.fileNames.clear();
    list.codes.clear();
}
}
