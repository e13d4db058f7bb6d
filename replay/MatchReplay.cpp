/*
 * Strikes a recorded game again on a live engine and compares each outcome with the record. rack
 * lays out the table and checks it; each shot then goes through beginShot, ticks until the
 * engine's shotRunning drops, and finishShot, which evaluates, settles the positions, compares and
 * moves next on. The comparison is exact, and a shot starts from the table the one before it left,
 * so a small difference early on carries into later shots.
 */
#include "replay/MatchReplay.h"

#include "physics/GameEngine.h"
#include "quest/QuestLayout.h"
#include "replay/RecordTable.h"

#include <box2d/b2_body.h>

#include <cmath>

// Both the engine and the record are kept by reference, so the caller must keep them alive as long
// as the replay.
MatchReplay::MatchReplay(GameEngine& engine, const MatchRecord& record) : table(engine), rec(record) {}

MatchReplay::~MatchReplay()
{
    // Blocks go before their records.
    table.removeAllPenaltyBody();
}

int MatchReplay::shotCount() const
{
    return int(rec.shots.size());
}

bool MatchReplay::done() const
{
    // True at once for a record without shots.
    return next >= shotCount();
}

const RecordShot& MatchReplay::upcoming() const
{
    // The index is not checked, so callers test done() first, as beginShot and finishShot do.
    return rec.shots[size_t(next)];
}

void MatchReplay::placeCueBall(double x, double y)
{
    // What setBallPos does, from metres, so the body lands on the recorded bits.
    b2Body* body = table.getBallBody(0);
    if (body == nullptr)
        return;
    body->SetTransform(b2Vec2(recordMetres(x), recordMetres(y)), 0.0f);
    // SetTransform leaves a Box2D body's velocities alone, so they are cleared here or the ball
    // would carry old motion into the strike.
    body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    body->SetAngularVelocity(0.0f);
}

void MatchReplay::layOut()
{
    table.setGameMode(rec.gameMode);
    if (rec.gameMode == 0) {
        // The stage as the play scene lays it out: balls, then square blocks, then round ones.
        table.setQuestRuleKind(rec.stage.missionKind);
        QuestLayout::placeBalls(table, rec.stage);
        table.removeAllPenaltyBody();
        // Cleared only after the bodies are gone, because the engine holds pointers into this
        // deque.
        blocks.clear();
        const QuestData& s = rec.stage;
        const float half = QuestData::BOX_SIZE / 2.0f;
        // Bounded by the stated count and by the stored hits, so a count larger than the list
        // cannot index past it.
        for (int j = 0; j < s.boxCount && j < int(s.boxHits.size()); ++j)
            if (b2Body* body = table.addPenaltyBoxBody(s.boxX[size_t(j)], s.boxY[size_t(j)], half, half)) {
                blocks.push_back(PenaltyBlock{s.boxHits[size_t(j)], true, false});
                table.setPenaltyBlock(body, &blocks.back());
            }
        for (int j = 0; j < s.circleCount && j < int(s.circleHits.size()); ++j)
            if (b2Body* body =
                    table.addPenaltyCircleBody(s.circleX[size_t(j)], s.circleY[size_t(j)], QuestData::CIRCLE_RADIUS)) {
                blocks.push_back(PenaltyBlock{s.circleHits[size_t(j)], true, false});
                table.setPenaltyBlock(body, &blocks.back());
            }
        return;
    }
    table.setBall(rec.cueStartX, rec.cueStartY);
    // For other kinds the table stays as setBall leaves it.
    if (rec.gameKind != 1)
        return;
    // The diamond and the parked balls 10-15, as the match manager racks them.
    for (int i = 1; i < GameEngine::BALL_COUNT; ++i) {
        b2Body* body = table.getBallBody(i);
        if (body == nullptr)
            continue;
        const RecordBall& b = rec.rack[size_t(i)];
        // Balls out of play are positioned too, since rack compares the position of every ball,
        // whatever its flag.
        body->SetTransform(b2Vec2(recordMetres(b.x), recordMetres(b.y)), 0.0f);
        if (b.onTable)
            table.ballAlive(i);
        else
            table.ballRemove(i);
    }
}

bool MatchReplay::rack(std::string& reason)
{
    next = 0;
    layOut();
    table.currentPlayer = rec.firstTurn;
    for (int i = 0; i < GameEngine::BALL_COUNT; ++i) {
        const RecordBall& b = rec.rack[size_t(i)];
        // Compared without tolerance: one differing bit is enough to refuse, and the first such
        // ball is the one named.
        if (recordPx(table.getBallPosX(i)) != b.x || recordPx(table.getBallPosY(i)) != b.y ||
            table.getBallData(i)->onTable != b.onTable) {
            reason = "the rack here differs from the recorded one at ball " + std::to_string(i);
            return false;
        }
    }
    return true;
}

void MatchReplay::beginShot()
{
    if (done())
        return;
    const RecordShot& s = upcoming();
    // Without a recorded placement the cue ball is struck from where the previous shot left it.
    if (s.placed)
        placeCueBall(s.cueX, s.cueY);
    table.currentPlayer = s.shooter;
    table.ruleStates[s.shooter].calledPocket = s.calledPocket;
    table.applyForce(0, s.forceX, s.forceY, s.side, s.vert);
}

ShotCheck MatchReplay::finishShot(int steps)
{
    ShotCheck check;
    // Past the last shot the defaults come back: identical is false and steps is 0.
    if (done())
        return check;
    const RecordShot& s = upcoming();
    check.steps = steps;
    // Read before the evaluation and any new layout; a shot cut off at the step limit is still
    // running here and cannot count as identical.
    check.settled = !table.shotRunning;
    check.result = table.checkTurnResult();
    // The recorded positions are compared with the table after the re-rack, so it has to come
    // before the snap and the comparison.
    if (check.result == TURN_RERACK && rec.gameMode != 0)
        layOut();
    if (rec.gameMode != 0 && s.shooter == 0) {
        // The end-of-turn snap: positions through table px and back, as both
        // devices of an online game agree on them.
        for (int i = 0; i < GameEngine::BALL_COUNT; ++i) {
            // The trip through px can change the last bits of a position, and the next shot starts
            // from the result.
            const b2Vec2 at = table.getBallPosPx(i);
            table.setBallPos(i, at.x, at.y);
        }
    } else if (rec.gameMode == 2 && s.adopted) {
        for (int i = 0; i < GameEngine::BALL_COUNT; ++i) {
            BallData* data = table.getBallData(i);
            // A ball whose flag differs takes both flag and position from the peer; one in play on
            // both sides takes the position; one out of play on both sides keeps its own.
            if (data->onTable != s.peerOnTable[size_t(i)]) {
                data->onTable = s.peerOnTable[size_t(i)];
                table.setBallPos(i, s.peerX[size_t(i)], s.peerY[size_t(i)]);
            } else if (data->onTable) {
                table.setBallPos(i, s.peerX[size_t(i)], s.peerY[size_t(i)]);
            }
        }
    }
    check.resultSame = check.result == s.result;
    for (int i = 0; i < GameEngine::BALL_COUNT; ++i) {
        const RecordBall& b = s.after[size_t(i)];
        const double x = recordPx(table.getBallPosX(i));
        const double y = recordPx(table.getBallPosY(i));
        const bool on = table.getBallData(i)->onTable;
        if (x != b.x || y != b.y || on != b.onTable) {
            // A ball that differs only in its flag counts here with a gap of 0, so ballsMoved can
            // be 1 while largestGap stays 0. Offsets of 3 and 4 px give a gap of 5.
            ++check.ballsMoved;
            const double gap = std::hypot(x - b.x, y - b.y);
            if (gap > check.largestGap)
                check.largestGap = gap;
        }
    }
    check.identical = check.settled && check.resultSame && check.ballsMoved == 0;
    // Last, because s is the shot at next; from here on upcoming() means the following one.
    ++next;
    return check;
}

ShotCheck MatchReplay::playShot()
{
    beginShot();
    int steps = 0;
    // Gives up after 36000 steps; finishShot then still compares, with settled false if the balls
    // are rolling.
    while (table.shotRunning && steps < MAX_SHOT_STEPS) {
        table.tick(GameEngine::STEP_LENGTH);
        ++steps;
    }
    return finishShot(steps);
}

// The table is declared before play, so it exists when *table is bound. Nothing is racked yet: the
// caller runs replay().rack first.
HeadlessReplay::HeadlessReplay(const MatchRecord& record)
    : table(std::make_unique<GameEngine>(unsigned(record.gameKind), nullptr)),
      play(std::make_unique<MatchReplay>(*table, record))
{
}

HeadlessReplay::~HeadlessReplay()
{
    // ~MatchReplay calls into the engine, so the replay must go while the table still exists.
    play.reset();
}
