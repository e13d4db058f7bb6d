/*
 * Plays real shots on a headless table and checks the quest result they lead to. entry() writes a
 * stage's text, stageOf() parses it, and QuestTable lays it out and runs the physics, so layout,
 * engine and shot rule are tested together. The last test leaves the table aside and checks that
 * shot lists survive being written and read.
 */
#include "quest/QuestData.h"
#include "quest/QuestTable.h"

#include <box2d/b2_body.h>

#include <gtest/gtest.h>

#include <string>

namespace {
// Cue ball at file (378, 481) = (250, 363) px, the ball in front of it at
// file (190, 481) = (109, 363) px: a straight shot left into pocket 1.
const QuestShot LEFT{-1.0f, 0.0f, 30, 0.0f, 0.0f};
// The same direction struck softly: the cue ball stops short of the ball.
const QuestShot SOFT{-1.0f, 0.0f, 2, 0.0f, 0.0f};

// balls starts with its count, as in "1|190|481", and key is number, x and y. The closing "0|0"
// means no boxes and no circles. The cue ball's place is fixed, so that LEFT and SOFT start from
// the same spot in each stage.
std::string entry(int mission, int shots, const std::string& balls, const std::string& pockets = "1|1|1|1|1|1",
                  const std::string& key = "0|0|0")
{
    return std::to_string(mission) + "|" + std::to_string(shots) + "|378|481|" + key + "|" + balls + "|" + pockets +
           "|0|0";
}

QuestData stageOf(const std::string& text)
{
    QuestData q;
    EXPECT_TRUE(q.setData(text)) << text;
    return q;
}

struct ShotCase
{
    const char* name;
    std::string stage;
    QuestShot shot;
    int result;
};

class QuestShots : public ::testing::TestWithParam<ShotCase>
{
};
} // namespace

TEST_P(QuestShots, EndTheStageAsTheMissionSays)
{
    const ShotCase& c = GetParam();
    QuestTable table(stageOf(c.stage));
    // The expected results hold only for balls standing as listed, so a refused place stops the
    // case before the shot.
    ASSERT_EQ(table.refusedBalls(), 0);
    EXPECT_EQ(table.shoot(c.shot), c.result);
    EXPECT_EQ(table.over(), c.result != 0);
}

// LEFT meets the ball at file (190, 481). With pocket 1 covered by flag 0, potting it fails the
// stage although it was the last ball. In mission 2, "2|300|800|190|481" makes that ball number 2
// while ball 1 is still on the table, so hitting it first loses.
INSTANTIATE_TEST_SUITE_P(
    QuestTable, QuestShots,
    ::testing::Values(
        ShotCase{"LastBallPottedClears", entry(0, 3, "1|190|481"), LEFT, 10},
        ShotCase{"CoveredPocketFailsEvenWhenItClears", entry(0, 3, "1|190|481", "1|0|1|1|1|1"), LEFT, 20},
        ShotCase{"PocketFlagTwoCoversWithoutFailing", entry(0, 3, "1|190|481", "1|2|1|1|1|1"), LEFT, 10},
        ShotCase{"BallLeftOnTheTablePlaysOn", entry(0, 3, "2|190|481|300|800"), LEFT, 0},
        ShotCase{"LastShotWithoutClearFails", entry(0, 1, "2|190|481|300|800"), LEFT, 20},
        ShotCase{"MissWithShotsLeftPlaysOn", entry(0, 3, "1|190|481"), SOFT, 0},
        ShotCase{"MissOnTheLastShotFails", entry(0, 1, "1|190|481"), SOFT, 20},
        ShotCase{"BlackAlonePottedClears", entry(1, 3, "1|300|800", "1|1|1|1|1|1", "8|190|481"), LEFT, 10},
        ShotCase{"OtherBallThanTheBlackFails", entry(1, 3, "1|190|481", "1|1|1|1|1|1", "8|300|800"), LEFT, 20},
        ShotCase{"LowestBallFirstPlaysOn", entry(2, 3, "2|190|481|300|800"), LEFT, 0},
        ShotCase{"HigherBallFirstFails", entry(2, 3, "2|300|800|190|481"), LEFT, 20}),
    [](const ::testing::TestParamInfo<ShotCase>& p) { return std::string(p.param.name); });

TEST(QuestTable, MissionOneNumbersTheListWithoutTheBlack)
{
    // Nine listed balls become 1-7, 9 and 10; the 8 stands on its own spot.
    std::string balls = "9";
    for (int i = 0; i < 9; ++i)
        balls += "|" + std::to_string(150 + 40 * i) + "|700";
    QuestTable table(stageOf(entry(1, 3, balls, "1|1|1|1|1|1", "8|300|300")));
    EXPECT_EQ(table.refusedBalls(), 0);
    GameEngine& e = table.engine();
    // The number is i + 1 up to ball 7 and i + 2 from i = 7 on, so the ninth ball is 10.
    const int listed[9] = {1, 2, 3, 4, 5, 6, 7, 9, 10};
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(e.getBallData(listed[i])->onTable) << listed[i];
        EXPECT_FLOAT_EQ(e.getBallPosPx(listed[i]).x, QuestData::fileToX(150 + 40 * i)) << listed[i];
    }
    EXPECT_TRUE(e.getBallData(8)->onTable);
    EXPECT_FLOAT_EQ(e.getBallPosPx(8).y, QuestData::fileToY(300));
    for (int b = 11; b <= 15; ++b)
        EXPECT_FALSE(e.getBallData(b)->onTable) << b;
}

TEST(QuestTable, BlocksThatOverlapAreRefusedAndTheStageGoesOn)
{
    // Two boxes on the same spot, and a circle on top of the cue ball.
    QuestTable table(stageOf("0|3|378|481|0|0|0|1|190|481|1|1|1|1|1|1|2|300|700|2|300|700|1|1|378|481|1"));
    // The second box and the circle are refused, which leaves one body of the three, and the shot
    // still clears.
    EXPECT_EQ(table.refusedBlocks(), 2);
    EXPECT_EQ(table.engine().penaltyBodies.size(), 1u);
    EXPECT_EQ(table.shoot(LEFT), 10);
}

TEST(QuestTable, PlayStartsFromAFreshLayoutEveryTime)
{
    QuestTable table(stageOf(entry(0, 2, "2|190|481|300|800")));
    EXPECT_EQ(table.play({LEFT}), 0);
    EXPECT_EQ(table.shotsLeft(), 1);
    // Two shots are allowed: the first pots ball 1, the second uses up the last one with ball 2
    // still standing, hence 20. shoot() then gives -1 until play() lays the stage out again.
    EXPECT_EQ(table.play({LEFT, SOFT}), 20);
    EXPECT_EQ(table.shoot(LEFT), -1);
    EXPECT_EQ(table.play({LEFT}), 0);
    EXPECT_TRUE(table.engine().getBallData(2)->onTable);
}

TEST(QuestShot, ListsReadBackToTheSameBits)
{
    // 0.1f / 3.0f has no short decimal form, so it shows whether enough digits are written.
    const std::vector<QuestShot> shots = {{-0.146119252f, 0.989266992f, 30, 0.0f, 0.0f},
                                          {0.1f / 3.0f, -0.99944449f, 100, -30.0f, 40.0f}};
    std::vector<QuestShot> back;
    ASSERT_TRUE(QuestShot::parseList(QuestShot::formatList(shots), back));
    ASSERT_EQ(back.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back[i].dirX, shots[i].dirX);
        EXPECT_EQ(back[i].dirY, shots[i].dirY);
        EXPECT_EQ(back[i].power, shots[i].power);
        EXPECT_EQ(back[i].spinX, shots[i].spinX);
        EXPECT_EQ(back[i].spinY, shots[i].spinY);
    }
    // In turn: a number missing, power below and above its range, a direction that is no number, a
    // number too many, and an empty shot between separators.
    for (const char* bad : {"1 0 30 0", "1 0 0 0 0", "1 0 101 0 0", "nan 0 30 0 0", "1 0 30 0 0 7", "1 0 30 0 0;;2"})
        EXPECT_FALSE(QuestShot::parseList(bad, back)) << bad;
}
