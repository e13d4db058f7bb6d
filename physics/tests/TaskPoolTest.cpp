/*
 * Checks what TaskPool::forEach promises its callers: one call per index, a failure passed on once
 * the other items have run, and no deadlock when an item starts a job of its own. The callbacks
 * may run on several threads at once, so they record into atomics or under a mutex. The tests read
 * the results only after forEach has returned.
 */
#include "physics/TaskPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {
TEST(TaskPool, RunsEveryIndexOnceForAnyThreadAndItemCount)
{
    struct Case
    {
        int threads;
        int items;
    };
    // {1, 0} is an empty job, {8, 3} has more threads than items, and {0, 4} asks for no threads,
    // which must count as 1.
    const Case cases[] = {{1, 0}, {1, 5}, {2, 1}, {3, 2}, {4, 1000}, {8, 3}, {0, 4}};
    for (const Case& c : cases) {
        TaskPool pool(c.threads);
        EXPECT_EQ(pool.threadCount(), c.threads < 1 ? 1 : c.threads);
        std::vector<std::atomic<int>> runs(size_t(c.items));
        pool.forEach(c.items, [&](int i) { ++runs[size_t(i)]; });
        for (int i = 0; i < c.items; ++i)
            EXPECT_EQ(runs[size_t(i)].load(), 1) << c.threads << " threads, item " << i;
    }
}

TEST(TaskPool, SpreadsWorkOverItsThreadsAndServesJobAfterJob)
{
    TaskPool pool(4);
    std::mutex seenLock;
    std::set<std::thread::id> seen;
    long total = 0;
    for (int job = 0; job < 200; ++job) {
        std::atomic<long> sum{0};
        pool.forEach(64, [&](int i) {
            sum += i;
            if (job == 0) {
                // Long enough that the workers join in before the caller is through.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                std::lock_guard<std::mutex> guard(seenLock);
                seen.insert(std::this_thread::get_id());
            }
        });
        total += sum;
    }
    // One job adds 0 to 63, which is 2016, so 200 jobs make 403200.
    EXPECT_EQ(total, 200L * (63 * 64 / 2));
    EXPECT_GT(seen.size(), 1u);
}

TEST(TaskPool, RethrowsTheFirstFailureAfterTheOtherItemsRan)
{
    TaskPool pool(3);
    std::atomic<int> ran{0};
    EXPECT_THROW(pool.forEach(50,
                              [&](int i) {
                                  // Counted before the throw, so item 7 is among the 50 as well.
                                  ++ran;
                                  if (i == 7)
                                      throw std::runtime_error("item 7");
                              }),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), 50);

    // The pool is still usable afterwards.
    std::atomic<int> after{0};
    pool.forEach(10, [&](int) { ++after; });
    EXPECT_EQ(after.load(), 10);
}

TEST(TaskPool, NestedJobRunsInlineInsteadOfWaitingForItself)
{
    TaskPool pool(2);
    std::vector<std::atomic<int>> runs(16);
    pool.forEach(4, [&](int outer) {
        const std::thread::id self = std::this_thread::get_id();
        pool.forEach(4, [&](int inner) {
            EXPECT_EQ(std::this_thread::get_id(), self);
            // Outer 2 with inner 3 lands in slot 11; the 16 pairs fill 16 different slots.
            ++runs[size_t(outer * 4 + inner)];
        });
    });
    for (const std::atomic<int>& r : runs)
        EXPECT_EQ(r.load(), 1);
}
} // namespace
