#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A fixed set of threads that runs indexed jobs: work(0) ... work(count - 1),
// each index once, in no fixed order, spread over the pool's threads and the
// caller's. The threads wait between jobs, so a search can hand the pool many
// short jobs. Each work item must only touch what its index owns (its own
// table, its own result slot).
class TaskPool
{
public:
    // threads: how many threads run a job, the caller's included (at least 1).
    explicit TaskPool(int threads);
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    int threadCount() const { return int(workers.size()) + 1; }

    // Runs work(i) for every i in [0, count) and returns when all have ended.
    // The first exception a work item throws is rethrown here once the other
    // items have run. Called from inside a work item, it runs the items on
    // that thread in order. Jobs from several callers take turns.
    void forEach(int count, const std::function<void(int)>& work);

    // Threads the machine can run at once (at least 1).
    static int hardwareThreads();

private:
    void workerLoop();
    void runItems();

    std::vector<std::thread> workers;
    std::mutex callerLock; // one job at a time

    std::mutex lock; // guards everything below
    std::condition_variable wake;
    std::condition_variable finished;
    uint64_t generation = 0; // bumped for every job
    int busyWorkers = 0;     // workers not yet done with the current job
    bool stopping = false;

    const std::function<void(int)>* work = nullptr;
    int count = 0;
    int next = 0; // next unclaimed index
    std::exception_ptr error;
};
