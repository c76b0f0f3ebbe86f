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

juce::ThreadPoolJob::JobStatus GroupOverviewJob::runJob()
{
    group.renderSelectedTrackOverview();
    return jobHasFinished;
}
