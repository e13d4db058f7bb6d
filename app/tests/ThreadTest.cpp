/*
 * Runs UThread, UTimer and UMutex on real threads and reports back through promises and atomics.
 * Waits for a signal are bounded by the watchdog, so a lost one fails the test instead of hanging
 * it. Objects on the stack turn off self-deletion and are closed before their results are read.
 */
#include "app/UMutex.h"
#include "app/UThread.h"
#include "app/UTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

namespace {

// Generous: only a thread that never signals gets near it.
constexpr std::chrono::seconds WATCHDOG{30};

class SignallingThread : public UThread
{
public:
    explicit SignallingThread(std::promise<void>& gone) : m_gone(gone) {}
    ~SignallingThread() override
    {
        // Joins before the derived members go away; the promise is set last, to report the
        // destruction. It belongs to the test and must outlive this object.
        Close();
        m_gone.set_value();
    }

protected:
    void _Run() override { m_ran = true; }

private:
    std::promise<void>& m_gone;
    bool m_ran = false;
};

class CountingTimer : public UTimer
{
public:
    // Closing in the base destructor would be too late: the override and these members would
    // already be gone.
    ~CountingTimer() override { Close(); }
    std::atomic<int> fired{0};
    std::promise<void> twice;

protected:
    void OnTimer() override
    {
        // Tests for exactly 2, because setting a promise a second time throws.
        if (++fired == 2)
            twice.set_value();
    }
};

} // namespace

TEST(UThread, RunsTheStoredFunctionAndJoinsOnClose)
{
    std::atomic<int> value{0};
    UThread thread;
    thread.setDeleteWhenFinished(false);
    thread.setFunction([](void* arg) { static_cast<std::atomic<int>*>(arg)->store(42); }, &value);
    ASSERT_TRUE(thread.StartThread());
    // The short run may already be over, so a new start is refused until Close, not just while the
    // function runs.
    EXPECT_FALSE(thread.StartThread()) << "one run at a time";
    thread.Close();
    EXPECT_EQ(value.load(), 42);
    EXPECT_FALSE(thread.isRunning());
}

TEST(UThread, DeletesItselfWhenFinished)
{
    std::promise<void> gone;
    // Never deleted here: by default the object frees itself after its run.
    auto* thread = new SignallingThread(gone);
    ASSERT_TRUE(thread->StartThread());
    ASSERT_EQ(gone.get_future().wait_for(WATCHDOG), std::future_status::ready);

    std::promise<int> result;
    ASSERT_TRUE(UThread::StartThread([](void* arg) { static_cast<std::promise<int>*>(arg)->set_value(7); }, &result));
    std::future<int> value = result.get_future();
    ASSERT_EQ(value.wait_for(WATCHDOG), std::future_status::ready);
    EXPECT_EQ(value.get(), 7);
    EXPECT_FALSE(UThread::StartThread(nullptr, nullptr));
}

TEST(UThread, RunsThatEndAtOnceDoNotOvertakeTheirStart)
{
    // A run that is over before StartThread has stored the handle used to
    // detach an empty handle (and abort) or free the object under the starter.
    constexpr int RUNS = 400;
    std::atomic<int> left{RUNS};
    for (int i = 0; i < RUNS; ++i)
        ASSERT_TRUE(UThread::StartThread([](void* arg) { static_cast<std::atomic<int>*>(arg)->fetch_sub(1); }, &left));
    // The count is the last thing a run touches, so waiting on it alone is safe.
    const auto deadline = std::chrono::steady_clock::now() + WATCHDOG;
    while (left.load() > 0 && std::chrono::steady_clock::now() < deadline)
        UThread::ThreadSleep(1);
    EXPECT_EQ(left.load(), 0);
}

TEST(UTimer, CallsOnTimerUntilClosed)
{
    CountingTimer timer;
    timer.setDeleteWhenFinished(false);
    ASSERT_TRUE(timer.Start(100, true));
    EXPECT_EQ(timer.twice.get_future().wait_for(WATCHDOG), std::future_status::ready);
    timer.Close();
    // Read after Close, so no further tick can come between the two counts.
    const int fired = timer.fired.load();
    EXPECT_GE(fired, 2);
    EXPECT_GE(timer.getTickCount(), fired);
}

TEST(UMutex, SerialisesTwoThreads)
{
    UMutex mutex;
    ULock& lock = mutex;
    // Deliberately not atomic: if both threads read 5 and write 6, one increment is lost and the
    // total falls short of 40000.
    long counter = 0;
    struct Shared
    {
        ULock* lock;
        long* counter;
    } shared{&lock, &counter};
    auto work = [](void* arg) {
        auto* s = static_cast<Shared*>(arg);
        for (int i = 0; i < 20000; ++i) {
            s->lock->Lock();
            ++*s->counter;
            s->lock->Unlock();
        }
    };
    UThread a;
    UThread b;
    a.setDeleteWhenFinished(false);
    b.setDeleteWhenFinished(false);
    a.setFunction(work, &shared);
    b.setFunction(work, &shared);
    ASSERT_TRUE(a.StartThread());
    ASSERT_TRUE(b.StartThread());
    // Both joins must come before the counter is read and before the locals the threads use are
    // destroyed.
    a.Close();
    b.Close();
    EXPECT_EQ(counter, 40000);
}
