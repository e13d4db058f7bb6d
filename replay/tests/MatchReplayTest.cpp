// Striking a record again: a game and a quest stage come out bit for bit;
// a shot that was not struck as recorded is found, and so is every shot
// after it.

#include "RecordFixture.h"

#include "quest/QuestTable.h"
#include "replay/MatchReplay.h"

#include <gtest/gtest.h>

namespace {
// Plays eight-ball and quest shots on a live table, keeps them as a record, and compares that
// record with a fresh replay. The helper here racks the replay, then collects one ShotCheck per
// playShot() until done(), so a check's index is its shot's index in the record. The quest test
// drives the replay by hand instead, because its record has no real results to compare.
std::vector<ShotCheck> replayAll(const MatchRecord& rec)
{
    HeadlessReplay headless(rec);
    MatchReplay& replay = headless.replay();
    std::string reason;
    EXPECT_TRUE(replay.rack(reason)) << reason;
    std::vector<ShotCheck> checks;
    while (!replay.done())
        checks.push_back(replay.playShot());
    return checks;
}

// The cue ball and the first object ball share x = 200, so a first strike along (0, 1) points from
// one to the other. The closed pocket, the box and the circle give the replay a layout it has to
// rebuild from the record.
QuestData stageWithBlocks()
{
    QuestData s;
    s.missionKind = 0;
    s.shotsLeft = 5;
    s.cueX = 200.0f;
    s.cueY = 150.0f;
    s.ballCount = 3;
    s.ballX = {200.0f, 120.0f, 300.0f};
    s.ballY = {450.0f, 560.0f, 600.0f};
    for (int& p : s.pocketOpen)
        p = 1;
    s.pocketOpen[1] = 0;
    s.boxCount = 1;
    s.boxX = {120.0f};
    s.boxY = {330.0f};
    s.boxHits = {2};
    s.circleCount = 1;
    s.circleX = {290.0f};
    s.circleY = {330.0f};
    s.circleHits = {1};
    return s;
}
} // namespace

TEST(MatchReplay, AnEightBallGameComesOutAsPlayed)
{
    const MatchRecord rec = playEightBall(someStrikes());
    const std::vector<ShotCheck> checks = replayAll(rec);
    // The loop reads both lists by the same index, so a length mismatch has to stop the test here.
    ASSERT_EQ(checks.size(), rec.shots.size());
    for (size_t i = 0; i < checks.size(); ++i) {
        EXPECT_TRUE(checks[i].identical) << "shot " << i + 1 << ": " << checks[i].ballsMoved << " balls, "
                                         << checks[i].largestGap << " px";
        // A shot that took no physics steps could match without showing anything about the
        // simulation.
        EXPECT_GT(checks[i].steps, 0);
    }
}

TEST(MatchReplay, AQuestStageWithBlocksComesOutAsTheStageTableHasIt)
{
    const QuestData stage = stageWithBlocks();
    QuestTable quest(stage);
    MatchRecord rec;
    rec.gameMode = 0;
    rec.stage = stage;
    rec.stageIndex = 4;
    rec.cueStartX = stage.cueX;
    rec.cueStartY = stage.cueY;
    // Taken before the first strike, since this is the starting table that rack() is checked
    // against.
    rec.rack = recordTableOf(quest.engine());
    const QuestShot shots[] = {
        {0.0f, 1.0f, 60, 0.0f, 0.0f}, {-0.6f, 0.8f, 80, 10.0f, 12.0f}, {0.6f, 0.8f, 90, -8.0f, 0.0f}};
    for (const QuestShot& q : shots) {
        RecordShot s;
        // The cue position belongs to the table before the strike, so it is read before shoot()
        // moves the balls.
        s.cueX = recordPx(quest.engine().getBallPosX(0));
        s.cueY = recordPx(quest.engine().getBallPosY(0));
        const int before = quest.shotsLeft();
        quest.shoot(q);
        ASSERT_EQ(quest.shotsLeft(), before - 1);
        // The record takes the force and tip offsets the engine was really struck with, not the
        // QuestShot values, which are in another form.
        const GameEngine::StrikeInputs& in = quest.engine().getLastStrike();
        s.forceX = in.forceX;
        s.forceY = in.forceY;
        s.side = in.side;
        s.vert = in.vert;
        // Only a filler, which is why the checks below look at settled and ballsMoved and leave
        // identical alone.
        s.result = 0;
        s.after = recordTableOf(quest.engine());
        rec.shots.push_back(s);
        if (quest.over())
            break;
    }
    // The stage table keeps the raw evaluation to itself; take it from the replay
    // and check the positions, which carry the blocks' and the layout's effect.
    HeadlessReplay headless(rec);
    std::string reason;
    ASSERT_TRUE(headless.replay().rack(reason)) << reason;
    for (size_t i = 0; i < rec.shots.size(); ++i) {
        const ShotCheck c = headless.replay().playShot();
        EXPECT_TRUE(c.settled);
        EXPECT_EQ(c.ballsMoved, 0) << "shot " << i + 1 << ": up to " << c.largestGap << " px";
    }
}

TEST(MatchReplay, AShotStruckOtherwiseIsFoundAndSoAreTheShotsAfterIt)
{
    MatchRecord rec = playEightBall(someStrikes());
    ASSERT_GE(rec.shots.size(), 4u);
    // Only the input changes, for example 25.0 to 25.01; the recorded table after the shot still
    // belongs to the old force. The two earlier shots must therefore still match.
    rec.shots[2].forceX += 0.01f;
    const std::vector<ShotCheck> checks = replayAll(rec);
    EXPECT_TRUE(checks[0].identical);
    EXPECT_TRUE(checks[1].identical);
    EXPECT_FALSE(checks[2].identical);
    EXPECT_GT(checks[2].ballsMoved, 0);
    EXPECT_GT(checks[2].largestGap, 0.0);
    // This shot's own input is untouched; it has to differ because it starts from the table the
    // altered shot left.
    EXPECT_FALSE(checks[3].identical);
}

TEST(MatchReplay, ARackThatDiffersIsRefusedBeforeAnyShot)
{
    MatchRecord rec = playEightBall(someStrikes());
    // Moves one ball by 67.5, and the reason must name it by its index in the rack.
    rec.rack[7].x += 270.0 * 0.25;
    HeadlessReplay headless(rec);
    std::string reason;
    EXPECT_FALSE(headless.replay().rack(reason));
    EXPECT_NE(reason.find("ball 7"), std::string::npos) << reason;
}
