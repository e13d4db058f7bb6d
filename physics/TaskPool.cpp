/*
 * Spreads an indexed job over waiting threads and the caller. forEach() publishes the job under
 * the lock, raises the generation and wakes the workers; then caller and workers claim indices in
 * runItems() until none is left. The job is held by pointer, which stays valid because forEach()
 * returns after the last worker has reported.
 */
#include "physics/TaskPool.h"

#include <algorithm>

namespace {
// Set while this thread runs a pool's work item: a nested job runs inline.
thread_local bool insideJob = false;
} // namespace

TaskPool::TaskPool(int threads)
{
    // The caller counts as one thread: 4 starts three workers, 1 starts none.
    const int extra = std::max(1, threads) - 1;
    workers.reserve(size_t(extra));
    for (int i = 0; i < extra; ++i)
        workers.emplace_back([this] { workerLoop(); });
}

TaskPool::~TaskPool()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& t : workers)
        t.join();
}

int TaskPool::hardwareThreads()
{
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

void TaskPool::forEach(int itemCount, const std::function<void(int)>& job)
{
    if (itemCount <= 0)
        return;
    // A nested job that waited here would deadlock, as the outer job holds callerLock until this
    // very item ends.
    if (insideJob || workers.empty() || itemCount == 1) {
        for (int i = 0; i < itemCount; ++i)
            job(i);
        return;
    }

    std::lock_guard<std::mutex> turn(callerLock);
    {
        std::lock_guard<std::mutex> guard(lock);
        work = &job;
        count = itemCount;
        next = 0;
        error = nullptr;
        // Each worker reports, even one that found no index left, so none still reads this job
        // when the next replaces it.
        busyWorkers = int(workers.size());
        ++generation;
    }
    wake.notify_all();
    runItems();

    std::exception_ptr failure;
    {
        std::unique_lock<std::mutex> guard(lock);
        finished.wait(guard, [this] { return busyWorkers == 0; });
        work = nullptr;
        failure = error;
        error = nullptr;
    }
    if (failure)
        std::rethrow_exception(failure);
}

void TaskPool::runItems()
{
    insideJob = true;
    for (;;) {
        int index;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (next >= count)
                break;
            index = next++;
        }
        try {
            (*work)(index);
        } catch (...) {
            std::lock_guard<std::mutex> guard(lock);
            if (!error)
                error = std::current_exception();
        }
    }
    insideJob = false;
}

void TaskPool::workerLoop()
{
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(lock);
            // Comparing generations also catches a job published before this wait began.
            wake.wait(guard, [&] { return stopping || generation != seen; });
            if (stopping)
                return;
            seen = generation;
        }
        runItems();
        std::lock_guard<std::mutex> guard(lock);
        if (--busyWorkers == 0)
            finished.notify_one();
    }
}
