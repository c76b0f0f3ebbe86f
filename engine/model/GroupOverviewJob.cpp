#include "engine/model/GroupOverviewJob.h"
#include "engine/model/Group.h"

GroupOverviewJob::GroupOverviewJob (Group& groupToRefresh, juce::ThreadPool* poolToUse)
    : juce::ThreadPoolJob ("Group overview"),
      group (groupToRefresh),
      pool (poolToUse)
{
}

GroupOverviewJob::~GroupOverviewJob()
{
    // A queued job is taken off the pool, a running one waited for.
    if (pool != nullptr)
        pool->removeJob (this, false, -1);
}

void GroupOverviewJob::queue()
{
    if (pool != nullptr && pool->getNumJobs() == 0)
        pool->addJob (this, false);
}

void GroupOverviewJob::takeOffPool()
{
    if (pool == nullptr)
        return;

    // Should it start meanwhile, removeJob waits for it and the refresh is
    // only made twice.
    const bool queued = pool->contains (this) && ! pool->isJobRunning (this);
    pool->removeJob (this, false, -1);

    if (queued)
        group.renderSelectedTrackOverview();
}

juce::ThreadPoolJob::JobStatus GroupOverviewJob::runJob()
{
    group.renderSelectedTrackOverview();
    return jobHasFinished;
}
