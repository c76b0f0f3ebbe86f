/*
 * Keeps the report as two parallel arrays in a function-local static, where the name at index i
 * goes with the code at index i. Each add and each clear touches both arrays, so they always have
 * the same length. Adding refuses a name that is already present, so the first code given for a
 * name wins. Readers count the entries or filter them by code.
 */
#include "engine/files/TarvolinProblemReport.h"

namespace TarvolinProblemReport
{
namespace
{
    struct ProblemList
    {
        juce::StringArray fileNames;
        juce::Array<Code> codes;
    };

    ProblemList& getList()
    {
        static ProblemList list;
        return list;
    }
}

void addProblem (const juce::String& fileName, Code code)
{
    auto& list = getList();

    // Passing false makes the match case-sensitive. A duplicate returns before either array grows,
    // so the indexes stay paired.
    if (list.fileNames.contains (fileName, false))
        return;

    list.fileNames.add (fileName);
    list.codes.add (code);
}

bool hasProblems()
{
    return ! getList().fileNames.isEmpty();
}

juce::String getMessageForCode (Code code)
{
    switch (code)
    {
        case differentBitDepths: return "The following group seems to contain files with different bitrates.";
        case differentSampleRate: return "The following files have a samplerate which is different from the first track you added in the group.";
        // Both missing codes share one message, and so do both unreadable codes; only
        // getFilesWithCode tells them apart.
        case missingFile:
        case missingFileOther: return "The following files appear to be missing.";
        case unreadableFile:
        case unreadableFileOther: return "The following files appear to be corrupted or unsupported.";
        case shorterFile: return "The following files appear to be smaller in length.";
        case unsupportedSampleRate: return "The following files have unsupported samplerate.";
        case shortTracksWarning: return "The group contains tracks of small duration. In order to get the best possible results, please consider merging groups of smaller tracks.";
        case tooShortToAnalyse: return "The following files are of too small duration to be analysed. They will be discarded.";
        case longTracksWarning: return "The group contains tracks of large duration. Analysis of extremely large tracks may result in unstable behavior. Please consider splitting the material to smaller groups.";
        case largeGroupWarning: return "You are attempting to analyze a large group. To ensure fast and accurate analysis, consider removing any tracks that are unnecessary, empty or consist only of leakage.";
        // Reached by any value outside the enumerators, such as an int cast to Code.
        default: return "Unclassified error occured.";
    }
}

juce::String getFilesWithCode (Code code)
{
    const auto& list = getList();
    juce::String text;

    // getUnchecked stays in range because codes has as many entries as fileNames. Example: names
    // a, b and c with codes 2, 3 and 2 give "a\r\nc\r\n" for code 2.
    for (int i = 0; i < list.fileNames.size(); ++i)
        if (list.codes.getUnchecked (i) == code)
            text << list.fileNames[i] << "\r\n";

    return text;
}

int getNumProblems()
{
    return getList().fileNames.size();
}

void clear()
{
    auto& list = getList();
    list.fileNames.clear();
    list.codes.clear();
}
}
