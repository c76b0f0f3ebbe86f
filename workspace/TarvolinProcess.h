#pragma once

#include "engine/GroupAnalysis.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The progress-window job that analyses one group (GroupAnalysis does the
    work): a window titled "Analyzing " and the group's name, with a progress
    bar and a "Cancel" button.

    The analyse flow makes it on its own stack after sorting the group into
    analysis order and detaching it from the transport, runs it with runThread
    and reads hasFailed afterwards; the group is analysed when
    Group::isAnalysed says so. A cancelled or failed analysis has already put
    the group back as it was.

    run executes on the job's thread while the message thread waits in the
    window's modal loop; the window's timer reads the progress.
*/
class TarvolinProcess : public juce::ThreadWithProgressWindow
{
public:
    explicit TarvolinProcess (Group& group, int numThreads = 0);
    ~TarvolinProcess() override;

    void run() override;

    /** True when the analysis stopped for another reason than a cancel (see
        GroupAnalysis::hasFailed): the caller tells the user. */
    bool hasFailed() const noexcept     { return analysis.hasFailed(); }

    const GroupAnalysis& getAnalysis() const noexcept   { return analysis; }

private:
    GroupAnalysis analysis;

    JUCE_DECLARE_NON_COPYABLE (TarvolinProcess)
};
