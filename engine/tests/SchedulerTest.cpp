/*
 * Drives a Scheduler by calling update() with chosen time steps, so timing is exact and no real
 * clock is involved. It covers the two kinds of entry, per-frame updates ordered by priority and
 * interval timers identified by target and key, and also functions queued from another thread.
 * Targets are plain addresses, and callbacks record their runs in a log or a counter. Several
 * tests change the schedule from inside a callback, to pin down what takes effect in the same tick
 * and what waits for the next.
 */
#include "engine/Scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using engine::Scheduler;

namespace {

class SchedulerTest : public ::testing::Test
{
protected:
    // Drops the reference from new while the fixture's log and targets, which callbacks refer to,
    // still exist.
    void TearDown() override { scheduler->release(); }

    // Runs `count` ticks of `dt`.
    void tick(int count, float dt)
    {
        for (int i = 0; i < count; ++i)
            scheduler->update(dt);
    }

    Scheduler* scheduler = new Scheduler();
    // Only the addresses of these three matter, as identities to schedule under; their values are
    // never used.
    int targetA = 0;
    int targetB = 0;
    int targetC = 0;
    std::vector<std::string> log;
};

TEST_F(SchedulerTest, UpdatesRunByPriorityThenSchedulingOrder)
{
    int t[5] = {};
    scheduler->scheduleUpdate(&t[0], 5, false, [&](float) { log.push_back("p5"); });
    scheduler->scheduleUpdate(&t[1], 0, false, [&](float) { log.push_back("p0-first"); });
    scheduler->scheduleUpdate(&t[2], -1, false, [&](float) { log.push_back("p-1"); });
    scheduler->scheduleUpdate(&t[3], 0, false, [&](float) { log.push_back("p0-second"); });
    // The system priority has to sort ahead of -1, so a lower number runs earlier and this one
    // comes first although it was added last.
    scheduler->scheduleUpdate(&t[4], Scheduler::PRIORITY_SYSTEM, false, [&](float) { log.push_back("system"); });
    // Interval callbacks come after every per-frame update.
    scheduler->schedule([&](float) { log.push_back("timer"); }, &targetA, 0.0f, false, "t");

    tick(1, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"system", "p-1", "p0-first", "p0-second", "p5", "timer"}));
}

TEST_F(SchedulerTest, RescheduledUpdateMovesToItsNewPriority)
{
    scheduler->scheduleUpdate(&targetA, 0, false, [&](float) { log.push_back("A"); });
    scheduler->scheduleUpdate(&targetB, 1, false, [&](float) { log.push_back("B"); });
    // Scheduling an update again replaces the old one. A runs once, with the new callback, and now
    // after B since 2 sorts behind 1.
    scheduler->scheduleUpdate(&targetA, 2, false, [&](float) { log.push_back("A2"); });
    tick(1, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"B", "A2"}));
}

struct TimingCase
{
    const char* name;
    float interval;
    // Counts the calls after the first: 0 means one call in all and 2 means three.
    unsigned int repeat;
    // Above zero, it replaces the interval as the wait before the first call; at zero, the first
    // call comes after one full interval.
    float delay;
    float dt;
    int ticks;
    std::vector<int> callTicks; // 1-based ticks on which the callback runs
};

class SchedulerTimingTest : public SchedulerTest, public ::testing::WithParamInterface<TimingCase>
{
};

TEST_P(SchedulerTimingTest, CallsOnTheExpectedTicks)
{
    const TimingCase& c = GetParam();
    std::vector<int> calls;
    int now = 0;
    // The callback holds now by reference and so records the tick that is running when it is
    // called.
    scheduler->schedule([&](float) { calls.push_back(now); }, &targetA, c.interval, c.repeat, c.delay, false, "k");
    for (now = 1; now <= c.ticks; ++now)
        scheduler->update(c.dt);
    EXPECT_EQ(calls, c.callTicks);
}

// RemainderCarriesOver: with 0.3 at steps of 0.25, tick 2 reaches 0.5 and keeps 0.2, tick 3
// reaches 0.45 and keeps 0.15, and so on, so every tick from 2 on makes a call. DelayThenInterval:
// 0.5 is reached on tick 2, and another 1.0 on tick 6. LongFrameCallsOnce: a step of 0.35 spans
// three intervals of 0.1 but makes only one call. The fixed-step cases need a tolerance for float
// rounding: six steps of 1/60 must count as 0.1, not fall just short and wait for a seventh.
INSTANTIATE_TEST_SUITE_P(
    Cases, SchedulerTimingTest,
    ::testing::Values(
        TimingCase{"HalfSecondAtQuarterSteps", 0.5f, Scheduler::REPEAT_FOREVER, 0.0f, 0.25f, 6, {2, 4, 6}},
        TimingCase{"EveryFrameThreeTimes", 0.0f, 2, 0.0f, 0.1f, 5, {1, 2, 3}},
        TimingCase{"OnceAfterOneSecond", 0.0f, 0, 1.0f, 0.25f, 8, {4}},
        TimingCase{"RemainderCarriesOver", 0.3f, Scheduler::REPEAT_FOREVER, 0.0f, 0.25f, 6, {2, 3, 4, 5, 6}},
        TimingCase{"DelayThenInterval", 1.0f, 1, 0.5f, 0.25f, 10, {2, 6}},
        TimingCase{"SixtiethAtFixedStep", 1.0f / 60.0f, Scheduler::REPEAT_FOREVER, 0.0f, 1.0f / 60.0f, 4, {1, 2, 3, 4}},
        TimingCase{"TenthAtFixedStep", 0.1f, Scheduler::REPEAT_FOREVER, 0.0f, 1.0f / 60.0f, 12, {6, 12}},
        TimingCase{"LongFrameCallsOnce", 0.1f, Scheduler::REPEAT_FOREVER, 0.0f, 0.35f, 2, {1, 2}}),
    [](const ::testing::TestParamInfo<TimingCase>& p) { return std::string(p.param.name); });

TEST_F(SchedulerTest, CallbackGetsTheTimeSinceItsLastCall)
{
    std::vector<float> dts;
    scheduler->schedule([&](float dt) { dts.push_back(dt); }, &targetA, 0.5f, false, "k");
    tick(4, 0.25f);
    ASSERT_EQ(dts.size(), 2u);
    // The callback receives the time gathered over two ticks of 0.25, not the step of the tick it
    // runs in.
    EXPECT_FLOAT_EQ(dts[0], 0.5f);
    EXPECT_FLOAT_EQ(dts[1], 0.5f);
}

TEST_F(SchedulerTest, PausedTargetNeitherRunsNorAdvances)
{
    int calls = 0;
    int updates = 0;
    scheduler->schedule([&](float) { ++calls; }, &targetA, 0.5f, false, "k");
    scheduler->scheduleUpdate(&targetA, 0, false, [&](float) { ++updates; });
    int otherCalls = 0;
    scheduler->schedule([&](float) { ++otherCalls; }, &targetB, 0.0f, false, "k");

    tick(1, 0.25f);
    scheduler->pauseTarget(&targetA);
    EXPECT_TRUE(scheduler->isTargetPaused(&targetA));
    // Paused time is not made up for later: these four ticks add nothing to the 0.25 that the
    // timer had gathered.
    tick(4, 0.25f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(otherCalls, 5); // other targets are unaffected

    scheduler->resumeTarget(&targetA);
    tick(1, 0.25f); // 0.25 before the pause + 0.25 now
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(updates, 2);
}

TEST_F(SchedulerTest, EntriesAddedToAPausedTargetStartPaused)
{
    // The target has no entries yet, so the scheduler must remember the pause by target and apply
    // it to whatever is added later.
    scheduler->pauseTarget(&targetA);
    int calls = 0;
    scheduler->schedule([&](float) { ++calls; }, &targetA, 0.0f, false, "k");
    scheduler->scheduleUpdate(&targetA, 0, false, [&](float) { ++calls; });
    tick(2, 0.1f);
    EXPECT_EQ(calls, 0);
    scheduler->resumeTarget(&targetA);
    tick(1, 0.1f);
    EXPECT_EQ(calls, 2);
}

TEST_F(SchedulerTest, UnscheduleAllForTargetForgetsItsPausedState)
{
    // A new object at the same address must not start paused.
    scheduler->pauseTarget(&targetA);
    scheduler->unscheduleAllForTarget(&targetA);
    EXPECT_FALSE(scheduler->isTargetPaused(&targetA));
    int calls = 0;
    scheduler->schedule([&](float) { ++calls; }, &targetA, 0.0f, false, "k");
    tick(1, 0.1f);
    EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, SchedulingTheSameKeyReplacesTheEntry)
{
    scheduler->schedule([&](float) { log.push_back("old"); }, &targetA, 0.0f, false, "k");
    scheduler->schedule([&](float) { log.push_back("new"); }, &targetA, 0.0f, false, "k");
    scheduler->schedule([&](float) { log.push_back("other key"); }, &targetA, 0.0f, false, "k2");
    tick(1, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"new", "other key"}));
    EXPECT_TRUE(scheduler->isScheduled("k", &targetA));
    // A key is only unique within its target, so the same "k" under another target is a different
    // entry.
    EXPECT_FALSE(scheduler->isScheduled("k", &targetB));
}

TEST_F(SchedulerTest, CallbackUnschedulingItselfRunsOnce)
{
    int calls = 0;
    scheduler->schedule(
        [&](float) {
            ++calls;
            scheduler->unschedule("k", &targetA);
        },
        &targetA, 0.0f, false, "k");
    tick(3, 0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(scheduler->isScheduled("k", &targetA));
}

TEST_F(SchedulerTest, EntryRemovedByAnEarlierCallbackDoesNotRunThatTick)
{
    scheduler->scheduleUpdate(&targetA, 0, false, [&](float) {
        log.push_back("A");
        // B's update is due later in this same tick, and its timer after all updates; both must be
        // dropped even though the tick has already begun.
        scheduler->unscheduleAllForTarget(&targetB);
    });
    scheduler->scheduleUpdate(&targetB, 1, false, [&](float) { log.push_back("B update"); });
    scheduler->schedule([&](float) { log.push_back("B timer"); }, &targetB, 0.0f, false, "k");
    tick(2, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"A", "A"}));
}

TEST_F(SchedulerTest, EntriesAddedDuringATickStartOnTheNextTick)
{
    scheduler->schedule(
        [&](float) {
            log.push_back("A");
            // Adds the two entries on the first tick only; otherwise each later tick would replace
            // them again.
            if (!scheduler->isScheduled("k", &targetB)) {
                scheduler->schedule([&](float) { log.push_back("B"); }, &targetB, 0.0f, false, "k");
                scheduler->scheduleUpdate(&targetC, -5, false, [&](float) { log.push_back("C"); });
            }
        },
        &targetA, 0.0f, false, "k");
    tick(1, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"A"}));
    tick(1, 0.1f);
    // From the second tick on, the normal order applies: C as an update comes before the timers,
    // and A's timer was added before B's.
    EXPECT_EQ(log, (std::vector<std::string>{"A", "C", "A", "B"}));
}

TEST_F(SchedulerTest, CallbackReplacingItselfKeepsRunningTheOldCallToItsEnd)
{
    // The running callback's captures must stay alive while it runs.
    auto text = std::make_shared<std::string>("first");
    scheduler->schedule(
        [&, text](float) {
            scheduler->schedule([&](float) { log.push_back("second"); }, &targetA, 0.0f, false, "k");
            log.push_back(*text); // reads a capture after being replaced
        },
        &targetA, 0.0f, false, "k");
    // From here the callback's own copy is the only owner of the string. If replacing the entry
    // destroyed the running callback, the read after it would touch freed memory.
    text.reset();
    tick(2, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

TEST_F(SchedulerTest, UpdateCallbackRemovingEverythingIsSafe)
{
    int calls = 0;
    scheduler->scheduleUpdate(&targetA, 0, false, [&](float) {
        ++calls;
        scheduler->unscheduleAll();
    });
    scheduler->scheduleUpdate(&targetB, 1, false, [&](float) { ++calls; });
    tick(3, 0.1f);
    // B never runs, because the list is emptied before its turn, and A does not run again on the
    // later ticks.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(scheduler->isUpdateScheduled(&targetA));
}

TEST_F(SchedulerTest, FunctionsQueuedFromAnotherThreadRunAtTheNextUpdate)
{
    int ran = 0;
    std::thread worker([&] { scheduler->runOnMainThread([&] { ++ran; }); });
    // Joining first guarantees that the function has been queued and that ran can be read without
    // a data race.
    worker.join();
    EXPECT_EQ(ran, 0);
    tick(1, 0.1f);
    EXPECT_EQ(ran, 1);
    tick(1, 0.1f);
    // A queued function is used up by its run and does not repeat.
    EXPECT_EQ(ran, 1);
}

} // namespace
