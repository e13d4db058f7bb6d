// Watch again: after a shot the last shot plays again on a table of its own,
// at normal pace or a quarter of it, exactly as it was struck; afterwards the
// match's table, state and turn timers are as they were.

#include "scenes/tests/PlaySceneFixture.h"

#include "scenes/ReplayTable.h"

#include "match/MatchBall.h"
#include "match/MatchRecorder.h"

namespace {

// Everything of the match that watching must leave alone.
struct MatchSnapshot
{
    float x[16], y[16];
    bool onTable[16];
    int state, turnIndex;
    float elapsed[2], limit[2];
    bool running[2];
    PlayerRuleState rules[2];
    bool breakShot;
    size_t shotsRecorded;

    static MatchSnapshot of(GameManager* m)
    {
        MatchSnapshot s{};
        GameEngine* t = m->getEngine();
        for (int i = 0; i < 16; ++i) {
            s.x[i] = t->getBallPosX(i);
            s.y[i] = t->getBallPosY(i);
            s.onTable[i] = t->getBallData(i)->onTable;
        }
        s.state = m->state;
        s.turnIndex = m->turnIndex;
        for (int p = 0; p < 2; ++p) {
            s.elapsed[p] = m->getPlayers()[size_t(p)]->elapsed;
            s.limit[p] = m->getPlayers()[size_t(p)]->timeLimit;
            s.running[p] = m->getPlayers()[size_t(p)]->timerRunning;
            s.rules[p] = t->ruleStates[p];
        }
        s.breakShot = t->breakShot;
        s.shotsRecorded = m->getRecorder().record().shots.size();
        return s;
    }
};

void expectSame(const MatchSnapshot& a, const MatchSnapshot& b)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(a.x[i], b.x[i]) << "ball " << i;
        EXPECT_EQ(a.y[i], b.y[i]) << "ball " << i;
        EXPECT_EQ(a.onTable[i], b.onTable[i]) << "ball " << i;
    }
    EXPECT_EQ(a.state, b.state);
    EXPECT_EQ(a.turnIndex, b.turnIndex);
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(a.elapsed[p], b.elapsed[p]) << "player " << p;
        EXPECT_EQ(a.limit[p], b.limit[p]) << "player " << p;
        EXPECT_EQ(a.running[p], b.running[p]) << "player " << p;
        EXPECT_EQ(a.rules[p].groupAssigned, b.rules[p].groupAssigned);
        EXPECT_EQ(a.rules[p].firstHitBall, b.rules[p].firstHitBall);
        EXPECT_EQ(a.rules[p].calledPocket, b.rules[p].calledPocket);
    }
    EXPECT_EQ(a.breakShot, b.breakShot);
    EXPECT_EQ(a.shotsRecorded, b.shotsRecorded);
}

class WatchAgainTest : public PlaySceneTest
{
protected:
    // The break, then frames until the balls have stopped and the table is handed back.
    void breakAndSettle()
    {
        startAiming();
        EXPECT_FALSE(play->canWatchAgain()) << "no shot yet";
        EXPECT_FALSE(TouchSprite::getIsParentVisible(play->getWatchButton(0)));
        manager->setPower(90);
        ASSERT_EQ(manager->state, GST_SHOT);
        frames(1);
        EXPECT_FALSE(play->canWatchAgain()) << "balls rolling";
        for (int i = 0; i < 60 * 60 && manager->state != GST_AIM && manager->state != GST_MOVE_BALL; ++i) {
            frames(1);
            if (manager->state == GST_FOUL_SHOWN)
                frames(120);
        }
        ASSERT_TRUE(manager->state == GST_AIM || manager->state == GST_MOVE_BALL) << manager->state;
        frames(30); // the turn timer counts
        ASSERT_EQ(manager->getRecorder().record().shots.size(), 1u);
    }

    // Taps a watch button and plays frames until the view is gone; the frames it
    // took. `before` is the match as the tap found it.
    int watch(int slow, MatchSnapshot& before)
    {
        frames(1);
        before = MatchSnapshot::of(manager);
        TouchSprite* button = play->getWatchButton(slow);
        EXPECT_TRUE(TouchSprite::getIsParentVisible(button));
        tapNode(button);
        EXPECT_TRUE(play->isWatching());
        EXPECT_EQ(manager->state, GST_PAUSED);
        EXPECT_FALSE(play->getLayer(PlayScene::LAYER_BALLS)->isVisible());
        EXPECT_FALSE(TouchSprite::getIsParentVisible(button)) << "not offered while showing";
        int n = 0;
        bool moved = false;
        const engine::Vec2 cueAtStart =
            play->isWatching() ? play->getWatchTable()->getManager()->getBall(0)->getBallNode()->getPosition()
                               : engine::Vec2();
        while (play->isWatching() && n < 60 * 120) {
            frames(1);
            ++n;
            if (play->isWatching() &&
                play->getWatchTable()->getManager()->getBall(0)->getBallNode()->getPosition() != cueAtStart)
                moved = true;
        }
        EXPECT_TRUE(moved) << "the cue ball's node rolls on the view";
        EXPECT_FALSE(play->isWatching());
        EXPECT_TRUE(play->getLayer(PlayScene::LAYER_BALLS)->isVisible());
        return n;
    }
};

TEST_F(WatchAgainTest, TheLastShotPlaysAgainAndTheTableStaysAsItWas)
{
    breakAndSettle();
    MatchSnapshot before{};
    const int normal = watch(0, before);
    EXPECT_TRUE(play->getLastWatchCheck().identical)
        << play->getLastWatchCheck().ballsMoved << " balls off by " << play->getLastWatchCheck().largestGap << " px";
    expectSame(before, MatchSnapshot::of(manager));

    // A quarter of the pace takes about four times the frames, and changes nothing either.
    const int slow = watch(1, before);
    EXPECT_TRUE(play->getLastWatchCheck().identical);
    EXPECT_GT(slow, normal * 3);
    EXPECT_LT(slow, normal * 5);
    expectSame(before, MatchSnapshot::of(manager));

    // The game goes on from there: the timer counts again.
    frames(10);
    const GamePlayer* shooter = manager->getCurrentTurnPlayer();
    EXPECT_GT(shooter->elapsed, before.elapsed[manager->turnIndex]);
}

TEST_F(WatchAgainTest, BackOrThePauseButtonEndTheViewAndLeaveTheTable)
{
    breakAndSettle();
    const MatchSnapshot before = MatchSnapshot::of(manager);
    ASSERT_TRUE(play->startWatch(1.0f));
    frames(20);
    EXPECT_TRUE(play->isWatching());
    director()->getBackKeyDispatcher()->dispatchBackKey();
    EXPECT_FALSE(play->isWatching());
    expectSame(before, MatchSnapshot::of(manager));
    EXPECT_FALSE(play->isUpLayerExistAndModal()) << "back ended the view only, no give-up popup";

    ASSERT_TRUE(play->startWatch(0.25f));
    frames(5);
    tapNode(play->getPauseButton());
    EXPECT_FALSE(play->isWatching());
    EXPECT_TRUE(play->isPaused());
    EXPECT_TRUE(play->getLayer(PlayScene::LAYER_BALLS)->isVisible());
}

} // namespace
