#pragma once

#include <juce_events/juce_events.h>
#include <vector>

class Group;
class Track;

/**
    The thread-pool job that refreshes the processed waveform overview of a
    group's selected track after a knob or A/B change.

    Owned by its Group and queued on the pool the group was given (the main
    component's), only when the pool holds no job at that moment.

    Threads: queue() runs on the message thread and picks the track there.
    runJob runs on a pool thread: it reads that track's knob values and
    overview points and renders into the job's own buffers, touching nothing
    the message thread reads. The result goes into the track, and the change
    is broadcast, on the message thread. The destructor takes a queued job off
    the pool, waits for a running one and drops a result not yet taken in, so
    the group's tracks outlive it.
*/
class GroupOverviewJob : public juce::ThreadPoolJob,
                         private juce::AsyncUpdater
{
public:
    /** The pool is not owned and may be null (then nothing is ever queued). */
    GroupOverviewJob (Group& group, juce::ThreadPool* pool);
    ~GroupOverviewJob() override;

    /** Picks the selected track (when it is imported and processed) and adds
        this job to the pool, unless the pool already holds a job. */
    void queue();

    /** Returns once the job is off the pool with the group's overview up to
        date: a queued job is taken off and its refresh done here instead, a
        running one is waited for and its result taken in at once. Message
        thread. */
    void takeOffPool();

    /** Renders the picked track's processed overview, once. */
    JobStatus runJob() override;

private:
    void handleAsyncUpdate() override;

    Group& group;
    juce::ThreadPool* pool;

    // Between the threads, under the lock: the message thread picks the
    // track and takes the result in, the pool thread renders.
    juce::CriticalSection resultLock;
    Track* track = nullptr;
    std::vector<float> processed, residual;
    float processedPeak = 0.0f;
    bool rendered = false;

    JUCE_DECLARE_NON_COPYABLE (GroupOverviewJob)
};
