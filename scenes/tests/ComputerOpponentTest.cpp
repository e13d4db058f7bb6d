// A person against the computer at Easy through the real play scene: the
// person's turns are the scene's own touches (the power handle, the ball-in-
// hand button, a pocket button), the computer's its own; the game goes to its
// result.
#include "scenes/tests/PlaySceneFixture.h"

#include "app/utils.h"
#include "computer/ComputerPlayer.h"
#include "match/MatchRecorder.h"

namespace {

class ComputerOpponentTest : public PlaySceneTest
{
protected:
    static constexpr unsigned SEED = 3;

    void TearDown() override
    {
        PlayScene::setUp(MatchSetup());
        PlayScene::m_computerWaits = false;
        PlaySceneTest::TearDown();
    }

    void startAgainstComputer(int kind, int opponent)
    {
        MatchChoice choice;
        choice.gameKind = kind;
        choice.opponent = opponent;
        // The search ends within its frame and the game's dice are seeded, so
        // the game is the same on any machine and the computer gets its turns.
        PlayScene::m_computerWaits = true;
        utils::srand(SEED);
        director()->runWithScene(PlayScene::scene(MatchSetup::twoPlayer(choice)));
        frames(1);
        play = dynamic_cast<PlayScene*>(director()->getRunningScene()->getChildren().front());
        ASSERT_NE(play, nullptr);
        manager = play->getManager();
        ASSERT_NE(manager, nullptr);
    }

    // The person's part of a turn, as their touches would do it.
    void personMoves()
    {
        switch (manager->state) {
        case GST_MOVE_BALL:
            tapNode(play->getFreeballButton());
            break;
        case GST_CHOOSE_POCKET:
            tapNode(play->getPocketButton(2));
            break;
        case GST_AIM:
            // A half pull on the power handle, the cue on the ball it points at.
            gaugeBegin(300.0f);
            gaugeMove(178.0f);
            gaugeEnd(178.0f);
            break;
        default:
            break;
        }
    }
};

} // namespace

TEST_F(ComputerOpponentTest, APersonPlaysEasyToTheResult)
{
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind == 0 ? "8-ball" : "9-ball");
        startAgainstComputer(kind, OPPONENT_COMPUTER_EASY);
        ComputerPlayer* computer = play->getComputer();
        ASSERT_NE(computer, nullptr);
        EXPECT_EQ(computer->seat(), 1);
        EXPECT_EQ(computer->settings().level, ComputerLevel::EASY);
        int computerTurnsSeen = 0;
        for (int f = 0; f < 60 * 60 * 30 && manager->state != GST_MATCH_OVER && manager->state != GST_RESULT; ++f) {
            if (manager->turnIndex == 0) {
                personMoves();
            } else if (manager->state == GST_AIM) {
                ++computerTurnsSeen;
                // Its turn is its own: the person's touches do not reach it.
                EXPECT_FALSE(manager->acceptsTouch(GameManager::TouchTarget::CUE));
            }
            frames(1);
        }
        EXPECT_TRUE(manager->state == GST_MATCH_OVER || manager->state == GST_RESULT) << manager->state;
        EXPECT_GT(computerTurnsSeen, 0);
        const MatchRecord& rec = manager->getRecorder().record();
        ASSERT_FALSE(rec.shots.empty());
        EXPECT_TRUE(rec.shots.back().result == 10 || rec.shots.back().result == 20);
        int byComputer = 0;
        for (const RecordShot& s : rec.shots)
            byComputer += s.shooter == 1;
        EXPECT_EQ(byComputer, int(computer->decisions().size()));
        TearDown();
        SetUp();
    }
}

TEST_F(ComputerOpponentTest, AgainstAFriendThereIsNoComputer)
{
    startAgainstComputer(0, OPPONENT_FRIEND);
    EXPECT_EQ(play->getComputer(), nullptr);
    EXPECT_FALSE(manager->isComputerSeat(1));
}
