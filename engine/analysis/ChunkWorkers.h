#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

/**
    A fixed gang of worker threads that runs numbered chunks of one job.

    The caller cuts its work into chunks whose bounds do not depend on the
    number of threads, and combines any partial results in chunk order
    afterwards: the results are then the same for every thread count. Which
    worker runs which chunk varies from run to run; the worker index only
    selects per-worker scratch.

    Owned by the kernel that uses it; run is called from one thread at a time
    (the owner's) and returns when every chunk is done. The calling thread
    works as worker 0. With one thread no extra thread is started.
*/
class ChunkWorkers
{
public:
    explicit ChunkWorkers (int numThreads);
    ~ChunkWorkers();

    ChunkWorkers (const ChunkWorkers&) = delete;
    ChunkWorkers& operator= (const ChunkWorkers&) = delete;

    int getNumThreads() const noexcept   { return (int) threads.size() + 1; }

    using Job = std::function<void (int chunk, int worker)>;

    /** Calls job once for every chunk 0 .. numChunks - 1. A job must not throw. */
    void run (int numChunks, const Job& job);

private:
    void workerLoop (int worker);
    void runChunks (int worker);

    std::vector<std::thread> threads;
    std::mutex lock;
    std::condition_variable wake, done;
    const Job* currentJob = nullptr;
    int numChunksInJob = 0;
    int nextChunk = 0;
    int chunksLeft = 0;
    int generation = 0;
    bool quitting = false;
};
