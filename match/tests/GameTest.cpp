// A whole 8-ball game between two players at one device, played through the
// manager's own entry points: aiming drags, the strike, cue-ball placement
// and the pocket call.

#include "MatchFixture.h"

#include "match/MatchRecorder.h"
#include "replay/MatchRecordFile.h"
#include "replay/MatchReplay.h"

#include "app/utils.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>

#include <unistd.h>

namespace {
// Table px, y up. The index is the pocket number given to choosePocket() and compared with
// calledPocket, so the order matters; 1 and 4 are the middle pockets.
const b2Vec2 POCKETS[6] = {{48.25f, 679.0f}, {29.5f, 363.25f},   {361.75f, 679.0f},
                           {361.75f, 46.0f}, {381.25f, 363.25f}, {48.25f, 46.0f}};
// Distance between the centres of two touching balls.
constexpr float CONTACT = 29.25f;
constexpr float DEG = 57.29578f;

float distanceToSegment(b2Vec2 p, b2Vec2 a, b2Vec2 b)
{
    const b2Vec2 ab = b - a;
    const float len2 = b2Dot(ab, ab);
    // Held to 0..1 so that the nearest point stays on the segment; a segment without length counts
    // as the point a.
    const float t = len2 > 0.0f ? std::clamp(b2Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return b2Distance(p, a + t * ab);
}

float angleBetween(b2Vec2 a, b2Vec2 b)
{
    a.Normalize();
    b.Normalize();
    return std::acos(std::clamp(b2Dot(a, b), -1.0f, 1.0f)) * DEG;
}

struct GameTally
{
    int shots = 0;
    int fouls = 0;
    int pocketCalls = 0;
};

struct Shot
{
    int ball = 0;
    int pocket = 0;
    b2Vec2 ghost;
    // Lower is better.
    float score = 1e9f;
    float distance = 0.0f;
};
} // namespace

// Picks and plays shots like a careful player.
class GameTest : public MatchTest
{
protected:
    bool onTable(int i) { return table()->getBallData(i)->onTable; }

    std::vector<int> legalTargets()
    {
        const PlayerRuleState& r = table()->ruleStates[manager->turnIndex];
        std::vector<int> out;
        for (int i = 1; i < 16; ++i) {
            if (!onTable(i))
                continue;
            // Until the groups are assigned any ball but the 8 may be aimed at; after that the
            // table's own rule decides.
            if (r.groupAssigned ? table()->isTargetBall_8Ball(i) : i != 8)
                out.push_back(i);
        }
        return out;
    }

    bool pathClear(b2Vec2 from, b2Vec2 to, int skipA, int skipB)
    {
        // Another ball blocks the path when its centre comes within 30.25 px of it, one more than
        // contact. The two skipped numbers are the balls taking part in the shot.
        for (int i = 0; i < 16; ++i)
            if (i != skipA && i != skipB && onTable(i) && distanceToSegment(ballPx(i), from, to) < CONTACT + 1.0f)
                return false;
        return true;
    }

    std::optional<Shot> bestShot(b2Vec2 cueBall, int onlyPocket)
    {
        // Tries each legal ball with each pocket and keeps the lowest score. A negative onlyPocket
        // allows every pocket; the result is empty when no pot is possible.
        std::optional<Shot> best;
        for (int ball : legalTargets()) {
            const b2Vec2 b = ballPx(ball);
            for (int k = 0; k < 6; ++k) {
                if (onlyPocket >= 0 && k != onlyPocket)
                    continue;
                b2Vec2 toPocket = POCKETS[k] - b;
                // Normalize() returns the length and leaves a unit vector, which the ghost point
                // needs. A ball at (48.25, 400) is 279 px straight below pocket 0, so its ghost
                // point is (48.25, 370.75).
                const float pocketDistance = toPocket.Normalize();
                const b2Vec2 ghost = b - CONTACT * toPocket;
                const float cut = angleBetween(ghost - cueBall, toPocket);
                if (cut > 60.0f)
                    continue;
                // Middle pockets take only balls that come nearly square to the rail.
                if ((k == 1 || k == 4) && std::fabs(toPocket.x) < 0.8f)
                    continue;
                // Ball 0 is skipped on both legs because cueBall may be a spot that is only being
                // considered, while the ball itself still lies elsewhere.
                if (!pathClear(cueBall, ghost, 0, ball) || !pathClear(b, POCKETS[k], ball, 0))
                    continue;
                // Where the cue ball glances off: square to the object ball's path,
                // forward. A glance line towards a pocket risks a scratch.
                b2Vec2 glance(-toPocket.y, toPocket.x);
                if (b2Dot(glance, ghost - cueBall) < 0.0f)
                    glance = -glance;
                bool scratchRisk = false;
                for (const b2Vec2& p : POCKETS)
                    if (distanceToSegment(p, ghost, ghost + 700.0f * glance) < 40.0f)
                        scratchRisk = true;
                // On the 8 a possible scratch rules the shot out; on other balls it only costs
                // score.
                if (scratchRisk && ball == 8)
                    continue;
                const float distance = b2Distance(cueBall, ghost) + pocketDistance;
                // A cut of 20 degrees over 400 px scores 60 + 40 = 100. The scratch penalty of 60
                // weighs as much as 20 degrees more cut.
                const float score = cut * 3.0f + distance * 0.1f + (scratchRisk ? 60.0f : 0.0f);
                if (!best || score < best->score)
                    best = Shot{ball, k, ghost, score, distance};
            }
        }
        return best;
    }

    // Turns the cue with drags until it points at `point`, coarse then fine.
    void aimWithDrags(b2Vec2 point)
    {
        GameCue* c = cue();
        const b2Vec2 cueBall = ballPx(0);
        const float wanted = std::atan2(point.y - cueBall.y, point.x - cueBall.x) * DEG;
        // Each pass measures the remaining error anew, so the fine drags correct what the coarse
        // one left.
        for (bool coarse : {true, false, false}) {
            manager->coarseAim = coarse;
            // Takes the short way round: from 170 to -170 degrees is 20, not -340.
            float delta = std::remainder(wanted - c->cueAng, 360.0f);
            if (std::fabs(delta) < 1e-3f)
                break;
            // Degrees turned by a 315 px drag. With a ball on the aim line the coarse rate is 15,
            // so an error of 3 degrees needs 63 px.
            const float rate = coarse ? (c->targetBall != 0 ? 15.0f : 60.0f) : 2.0f;
            // Below the ball a drag to the right turns counter-clockwise.
            const b2Vec2 down(cueBall.x, cueBall.y - 100.0f);
            manager->MouseDown(down);
            manager->MouseMove(b2Vec2(down.x + delta * 315.0f / rate, down.y));
            manager->MouseUp(b2Vec2(down.x + delta * 315.0f / rate, down.y));
        }
        manager->coarseAim = true;
    }

    // Ball in hand: drag the cue ball to the free spot with the best shot.
    void placeCueBall()
    {
        std::optional<Shot> best;
        b2Vec2 bestSpot = ballPx(0);
        for (float x = 70.0f; x <= 345.0f; x += 25.0f)
            for (float y = 70.0f; y <= 660.0f; y += 25.0f) {
                // Spots where the cue ball would overlap something are passed over.
                if (table()->givenPosCollide(0, x, y))
                    continue;
                std::optional<Shot> s = bestShot(b2Vec2(x, y), -1);
                if (s && (!best || s->score < best->score)) {
                    best = s;
                    bestSpot = b2Vec2(x, y);
                }
            }
        // If no spot offers a shot, bestSpot is still the ball's present place and the drag leaves
        // it there.
        const b2Vec2 from = ballPx(0);
        manager->MouseDown(from);
        manager->MouseMove(bestSpot);
        manager->confirmBallInHand();
    }

    void callPocket()
    {
        std::optional<Shot> best = bestShot(ballPx(0), -1);
        // A pocket has to be named for the game to go on, so pocket 0 is called when there is no
        // shot.
        host.choosePocket(best ? best->pocket : 0);
    }

    GameTally playToTheEnd(const std::function<float()>& frame);

    void takeShot()
    {
        // The called pocket binds the shot only on the final ball; otherwise -1 leaves all six
        // open.
        const int onlyPocket = table()->ruleStates[manager->turnIndex].onFinalBall
                                   ? table()->ruleStates[manager->turnIndex].calledPocket
                                   : -1;
        if (table()->breakShot) {
            aimWithDrags(ballPx(manager->aimBallIndex));
            manager->setPower(100);
            return;
        }
        std::optional<Shot> shot = bestShot(ballPx(0), onlyPocket);
        if (shot) {
            aimWithDrags(shot->ghost);
            // Softer on the 8, so the cue ball does not follow it in.
            const float scale = shot->ball == 8 ? 0.7f : 1.0f;
            // 400 px give 20 + 40 = 60, or 42 on the 8. The scale comes after the clamp, so a
            // short shot on the 8 can go below 25, down to 17.
            manager->setPower(static_cast<int>(scale * std::clamp(20.0f + shot->distance / 10.0f, 25.0f, 85.0f)));
            return;
        }
        // Nothing to pot: hit the nearest legal ball full, softly.
        std::vector<int> targets = legalTargets();
        // A failed assertion returns from takeShot(), so front() below never meets an empty list.
        ASSERT_FALSE(targets.empty());
        const b2Vec2 c = ballPx(0);
        std::sort(targets.begin(), targets.end(),
                  [&](int a, int b) { return b2Distance(ballPx(a), c) < b2Distance(ballPx(b), c); });
        aimWithDrags(ballPx(targets.front()));
        manager->setPower(35);
    }
};

// Plays the started game to its end; frame lengths come from `frame` (s).
GameTally GameTest::playToTheEnd(const std::function<float()>& frame)
{
    GameTally tally;
    int& shots = tally.shots;
    int& fouls = tally.fouls;
    int& pocketCalls = tally.pocketCalls;
    // One state is handled per pass. The limits on passes and shots end a game that would never be
    // decided, and the tests then fail on the state.
    for (int guard = 0; guard < 5000 && manager->state != GST_MATCH_OVER && shots < 400; ++guard) {
        switch (manager->state) {
        case GST_READY:
        case GST_START_SHOWN:
            host.finishBanner();
            break;
        case GST_FOUL_SHOWN:
            ++fouls;
            host.finishBanner();
            break;
        case GST_MOVE_BALL:
            placeCueBall();
            break;
        case GST_CHOOSE_POCKET:
            ++pocketCalls;
            callPocket();
            break;
        case GST_AIM:
            takeShot();
            // Counted only when the strike was really taken, so the tally can be compared with the
            // recorded shots.
            if (manager->state == GST_SHOT)
                ++shots;
            break;
        case GST_SHOT:
            // At most 60 s of play per pass; balls still rolling are carried on by the next one.
            for (float t = 0.0f; t < 60.0f && manager->state == GST_SHOT;) {
                const float dt = frame();
                manager->update(dt);
                t += dt;
            }
            break;
        default:
            ADD_FAILURE() << "unexpected state " << manager->state;
            return tally;
        }
    }
    return tally;
}

TEST_F(GameTest, TwoPlayersPlayAnEightBallGameToAWinner)
{
    // Seeded before the match is made, so that the same game is played on each run.
    utils::srand(20261222u);
    make(MODE_TWO_PLAYER, 0);
    const GameTally tally = playToTheEnd([] { return 1.0f / 60.0f; });
    const int shots = tally.shots, fouls = tally.fouls, pocketCalls = tally.pocketCalls;
    ASSERT_EQ(manager->state, GST_MATCH_OVER);
    EXPECT_TRUE(manager->gameOver);
    EXPECT_TRUE(manager->gamePlayed);
    std::cout << "[ game     ] decided after " << shots << " shots (" << fouls << " fouls, " << pocketCalls
              << " pocket calls); " << (manager->localWon ? "player 1" : "player 2") << " won" << std::endl;
    RecordProperty("shots", shots);
}

// Every shot of a whole game, saved after each turn, read back from the file
// and struck again on a bare table: each comes out bit for bit as played,
// although the game ran uneven frames and the replay steps one at a time.
TEST_F(GameTest, TheSavedRecordOfAGameReplaysEveryShotExactly)
{
    // The process id keeps test runs side by side out of each other's records.
    const std::string folder = ::testing::TempDir() + "records-" + std::to_string(::getpid());
    std::filesystem::remove_all(folder);
    utils::srand(7u);
    // The last argument holds back the start of the game, so that the folder is set before
    // initGame() begins the record.
    make(MODE_TWO_PLAYER, 0, false);
    manager->getRecorder().setFolder(folder);
    manager->initGame();
    const float frames[] = {1.0f / 60.0f, 1.0f / 30.0f, 0.021f, 0.05f, 1.0f / 144.0f};
    size_t next = 0;
    const GameTally tally = playToTheEnd([&] { return frames[next++ % 5]; });
    ASSERT_EQ(manager->state, GST_MATCH_OVER);

    const MatchRecord& played = manager->getRecorder().record();
    ASSERT_EQ(int(played.shots.size()), tally.shots);
    const std::string path = manager->getRecorder().currentPath();
    ASSERT_FALSE(path.empty());
    const MatchRecordFile::ReadResult read = MatchRecordFile::read(path);
    ASSERT_TRUE(read.ok) << read.reason;
    const MatchRecord& rec = read.record;
    ASSERT_EQ(rec.shots.size(), played.shots.size());
    EXPECT_EQ(rec.gameMode, MODE_TWO_PLAYER);
    EXPECT_EQ(rec.cueStartX, manager->cueStartX);
    int placed = 0;
    int called = 0;
    for (const RecordShot& s : rec.shots) {
        placed += s.placed ? 1 : 0;
        called += s.calledPocket >= 0 ? 1 : 0;
    }
    // The game must have exercised ball in hand and the pocket call.
    EXPECT_GT(placed, 0);
    EXPECT_GT(called, 0);
    EXPECT_TRUE(rec.shots.back().result == 10 || rec.shots.back().result == 20);

    HeadlessReplay headless(rec);
    MatchReplay& replay = headless.replay();
    std::string reason;
    ASSERT_TRUE(replay.rack(reason)) << reason;
    while (!replay.done()) {
        // Taken before playShot() moves on, and counted from 1 for the message.
        const int n = replay.nextShot() + 1;
        const ShotCheck c = replay.playShot();
        EXPECT_TRUE(c.identical) << "shot " << n << ": " << c.ballsMoved << " balls off by up to " << c.largestGap
                                 << " px, result " << c.result << (c.resultSame ? "" : " (differs)");
    }
    // An assertion that fails above skips this, which is why the folder is also removed at the
    // start.
    std::filesystem::remove_all(folder);
}
