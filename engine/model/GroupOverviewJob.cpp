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

    cancelPendingUpdate();
}

void GroupOverviewJob::queue()
{
    if (pool == nullptr || pool->getNumJobs() > 0)
        return;

    // A result not taken in yet belongs to the track picked before.
    handleUpdateNowIfNeeded();

    {
        const juce::ScopedLock scope (resultLock);
        auto* selected = group.getSelectedTrack();
        track = selected != nullptr && selected->isImported() && selected->isProcessed() ? selected : nullptr;
    }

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

    // A finished render goes in now, before the flow changes the tracks it
    // would be matched against later.
    handleUpdateNowIfNeeded();

    if (queued)
        group.renderSelectedTrackOverview();
}

juce::ThreadPoolJob::JobStatus GroupOverviewJob::runJob()
{
    const juce::ScopedLock scope (resultLock);

    if (track == nullptr)
        return jobHasFinished;

    processed.resize ((size_t) Track::overviewSize);
    residual.resize ((size_t) Track::overviewSize);
    processedPeak = track->renderProcessedOverview (track->getKnobValues(), processed.data(), residual.data());
    rendered = true;
    triggerAsyncUpdate();
    return jobHasFinished;
}

void GroupOverviewJob::handleAsyncUpdate()
{
    {
        const juce::ScopedLock scope (resultLock);

        // The track stays in the group while its job can run; a result for
        // one that left it meanwhile is dropped all the same.
        if (! rendered || track == nullptr || group.indexOfTrack (track) < 0)
            return;

        track->setProcessedOverview (processed.data(), residual.data(), processedPeak);
        rendered = false;
    }

    group.sendChangeMessage();
}
