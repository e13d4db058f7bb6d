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

} // namespace
