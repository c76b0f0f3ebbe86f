/*
 * Runs a job over numbered chunks on the calling thread plus numThreads − 1 parked threads. run
 * publishes the job under the lock and bumps a generation counter, and waiting threads wake on the
 * new generation. Every participant then pulls chunk numbers from a shared counter and calls the
 * job outside the lock. run waits until the last finished chunk signals done, so the job it was
 * given outlives every call to it.
 */
#include "engine/analysis/ChunkWorkers.h"

#include <algorithm>

ChunkWorkers::ChunkWorkers (int numThreads)
{
    for (int worker = 1; worker < std::max (1, numThreads); ++worker)
        threads.emplace_back ([this, worker] { workerLoop (worker); });
}

ChunkWorkers::~ChunkWorkers()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        quitting = true;
    }

    wake.notify_all();

    for (auto& t : threads)
        t.join();
}

void ChunkWorkers::run (int numChunks, const Job& job)
{
    if (numChunks <= 0)
        return;

    if (threads.empty() || numChunks == 1)
    {
        for (int chunk = 0; chunk < numChunks; ++chunk)
            job (chunk, 0);

        return;
    }

    {
        const std::lock_guard<std::mutex> guard (lock);
        currentJob = &job;
        numChunksInJob = numChunks;
        nextChunk = 0;
        chunksLeft = numChunks;
        // Workers wait on the generation change, not on the notify itself, so one that was not yet
        // waiting still joins this job.
        ++generation;
    }

    wake.notify_all();
    runChunks (0);

    std::unique_lock<std::mutex> guard (lock);
    done.wait (guard, [this] { return chunksLeft == 0; });
    currentJob = nullptr;
}

void ChunkWorkers::runChunks (int worker)
{
    std::unique_lock<std::mutex> guard (lock);

    while (currentJob != nullptr && nextChunk < numChunksInJob)
    {
        const int chunk = nextChunk++;
        const auto* job = currentJob;
        guard.unlock();

        (*job) (chunk, worker);

        guard.lock();

        if (--chunksLeft == 0)
            done.notify_all();
    }
}

void ChunkWorkers::workerLoop (int worker)
{
    int seenGeneration = 0;

    for (;;)
    {
        {
            std::unique_lock<std::mutex> guard (lock);
            wake.wait (guard, [&] { return quitting || generation != seenGeneration; });

            if (quitting)
                return;

            seenGeneration = generation;
        }

        runChunks (worker);
    }
}
