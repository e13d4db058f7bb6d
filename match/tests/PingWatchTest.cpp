// The ping bookkeeping of an online match, on a clock the test sets.

#include "match/PingWatch.h"

#include <gtest/gtest.h>

namespace {

TEST(PingWatch, RoundTripsGiveTheirLevelsAtTheEdges)
{
    struct Case
    {
        int64_t roundTripMs;
        int level;
    };
    const Case cases[] = {
        {-20, 4},  {0, 4},    {500, 4},  {501, 3},  {1000, 3},  {1001, 2},
        {3000, 2}, {3001, 1}, {5000, 1}, {5001, 0}, {60000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roundTripMs);
        EXPECT_EQ(PingWatch::levelFor(c.roundTripMs), c.level);
        // The same through a ping and its answer.
        PingWatch watch;
        const int64_t sent = 1000000;
        ASSERT_EQ(watch.tick(sent), PingWatch::Tick::SEND);
        EXPECT_TRUE(watch.answer(sent + c.roundTripMs));
        EXPECT_EQ(watch.level(), c.level);
        EXPECT_EQ(watch.unanswered(), 0);
        EXPECT_TRUE(watch.answered());
    }
}

TEST(PingWatch, TheTickAfterFourUnansweredPingsGivesUpAndStartsAfresh)
{
    PingWatch watch;
    int64_t now = 0;
    ASSERT_EQ(watch.tick(now), PingWatch::Tick::SEND);
    ASSERT_TRUE(watch.answer(now + 700));
    ASSERT_EQ(watch.level(), 3);
    for (int i = 1; i <= PingWatch::MAX_UNANSWERED; ++i) {
        now += 5000;
        EXPECT_EQ(watch.tick(now), PingWatch::Tick::SEND) << i;
        EXPECT_EQ(watch.unanswered(), i);
        EXPECT_FALSE(watch.answered());
        // The last answer's level stands until the watch gives up.
        EXPECT_EQ(watch.level(), 3);
    }
    now += 5000;
    EXPECT_EQ(watch.tick(now), PingWatch::Tick::GIVE_UP);
    EXPECT_EQ(watch.level(), 0);
    EXPECT_EQ(watch.unanswered(), 0);
    EXPECT_TRUE(watch.answered());
    // Ticking again (the player chose to wait) sends from the start.
    EXPECT_EQ(watch.tick(now + 5000), PingWatch::Tick::SEND);
    EXPECT_EQ(watch.unanswered(), 1);
}

TEST(PingWatch, AnAnswerResetsTheCountAndIsMeasuredFromTheLatestPing)
{
    PingWatch watch;
    watch.tick(0);
    watch.tick(5000);
    watch.tick(10000);
    ASSERT_EQ(watch.unanswered(), 3);
    // A late answer to the first ping arrives after the third went out.
    EXPECT_TRUE(watch.answer(10400));
    EXPECT_EQ(watch.level(), 4);
    EXPECT_EQ(watch.unanswered(), 0);
    for (int i = 0; i < PingWatch::MAX_UNANSWERED; ++i)
        EXPECT_EQ(watch.tick(15000 + 5000 * i), PingWatch::Tick::SEND);
}

TEST(PingWatch, AnAnswerNobodyWaitsForChangesNothing)
{
    PingWatch watch;
    // Before any ping.
    EXPECT_FALSE(watch.answer(123456));
    EXPECT_EQ(watch.level(), PingWatch::BEST_LEVEL);
    // A repeated answer.
    watch.tick(1000);
    ASSERT_TRUE(watch.answer(4500));
    ASSERT_EQ(watch.level(), 1);
    EXPECT_FALSE(watch.answer(100000));
    EXPECT_EQ(watch.level(), 1);
    EXPECT_EQ(watch.unanswered(), 0);
}

TEST(PingWatch, CountsWhatWasSentAndAnsweredAndTheSlowestAnswer)
{
    // A tick or an answer at a time, and the three figures after it: the answer
    // at 6300 ms is a repeat and counts for nothing, the one at 10100 ms is faster
    // than the slowest, and the tick at 35000 ms gives up and sends nothing.
    struct Step
    {
        bool tick;
        int64_t atMs;
        int sent, answered;
        int64_t slowestMs;
    };
    const Step steps[] = {
        {true, 0, 1, 0, 0},        {false, 300, 1, 1, 300},    {true, 5000, 2, 1, 300},    {false, 6200, 2, 2, 1200},
        {false, 6300, 2, 2, 1200}, {true, 10000, 3, 2, 1200},  {false, 10100, 3, 3, 1200}, {true, 15000, 4, 3, 1200},
        {true, 20000, 5, 3, 1200}, {true, 25000, 6, 3, 1200},  {true, 30000, 7, 3, 1200},  {true, 35000, 7, 3, 1200},
        {true, 40000, 8, 3, 1200}, {false, 47000, 8, 4, 7000},
    };
    PingWatch watch;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.atMs);
        if (step.tick)
            watch.tick(step.atMs);
        else
            watch.answer(step.atMs);
        EXPECT_EQ(watch.sentCount(), step.sent);
        EXPECT_EQ(watch.answeredCount(), step.answered);
        EXPECT_EQ(watch.slowestMs(), step.slowestMs);
    }
}

} // namespace
