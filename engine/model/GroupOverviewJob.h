#pragma once

#include <juce_core/juce_core.h>

class Group;

/**
    The thread-pool job that refreshes the processed waveform overview of a
    group's selected track after a knob or A/B change.

    Owned by its Group and queued on the pool the group was given (the main
    component's), only when the pool holds no job at that moment. runJob runs
    on a pool thread; the destructor takes a queued job off the pool and waits
    for a running one, so the group's tracks outlive it.
*/
class GroupOverviewJob : public juce::ThreadPoolJob
{
public:
    /** The pool is not owned and may be null (then nothing is ever queued). */
    GroupOverviewJob (Group& group, juce::ThreadPool* pool);
    ~GroupOverviewJob() override;

    /** Adds this job to the pool unless the pool already holds a job. */
    void queue();

    /** Returns once the job is off the pool: a queued job is taken off and
        its refresh done here instead, a running one is waited for. Message
        thread. */
    void takeOffPool();

    /** Group::renderSelectedTrackOverview, once. */
    JobStatus runJob() override;

private:
    Group& group;
    juce::ThreadPool* pool;

    JUCE_DECLARE_NON_COPYABLE (GroupOverviewJob)
};
