#pragma once

#include <juce_core/juce_core.h>

/**
    The process-wide list of files that something was wrong with, each with a
    problem code, collected while tracks are opened, imported, written and
    analysed. The flows go on regardless; the user is told afterwards.

    A file name is listed at most once (its first code wins) and the list keeps
    the order of reporting.

    Threads: no lock. Entries are added on the message thread or on the thread
    of a long job while the message thread waits in its progress window;
    the list is read and emptied on the message thread once the job is over.
*/
namespace TarvolinProblemReport
{
    /** The problem codes the flows report, each with its fixed message. */
    enum Code : int
    {
        differentBitDepths      = 0,
        differentSampleRate     = 1,
        missingFile             = 2,
        unreadableFile          = 3,
        missingFileOther        = 4,
        unreadableFileOther     = 5,
        shorterFile             = 6,
        unsupportedSampleRate   = 7,
        shortTracksWarning      = 8,
        tooShortToAnalyse       = 9,
        longTracksWarning       = 10,
        largeGroupWarning       = 11
    };

    /** Appends the pair unless fileName is already listed (exact comparison). */
    void addProblem (const juce::String& fileName, Code code);

    /** True when at least one entry is listed. */
    bool hasProblems();

    /** The fixed message of a code; a value outside the list has a message of its own. */
    juce::String getMessageForCode (Code code);

    /** Every listed name with this code, in list order, each followed by "\r\n". */
    juce::String getFilesWithCode (Code code);

    /** The number of entries. */
    int getNumProblems();

    /** Empties the list. */
    void clear();
}
