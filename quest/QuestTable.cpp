/*
 * Runs a quest stage without a screen: the layout goes into a GameEngine, a shot is struck and
 * ticked to rest, and the shared quest rule judges it. Potted balls arrive through Hole_TurnEvent,
 * so shoot() clears the per-shot fields before the strike and reads them once the table is still.
 * After a shot has decided the stage, layout() must run before another can be struck.
 */
#include "quest/QuestTable.h"

#include "quest/QuestLayout.h"
#include "quest/QuestRule.h"

#include "physics/CueStrike.h"

QuestTable::QuestTable(const QuestData& stage) : data(stage), table(std::make_unique<GameEngine>(0, this))
{
    table->setGameMode(0);
    table->setQuestRuleKind(data.missionKind);
    layout();
}

QuestTable::~QuestTable()
{
    // Blocks go before their records.
    table->removeAllPenaltyBody();
}

int QuestTable::ballNumber(int i) const
{
    return QuestLayout::ballNumber(data, i);
}

void QuestTable::layout()
{
    table->removeAllPenaltyBody();
    blocks.clear();
    badBalls = QuestLayout::placeBalls(*table, data);
    // Blocks come after the balls, so a block placed on a ball is the one refused.
    addBlocks();

    shots = data.shotsLeft;
    finished = false;
    wrongPocket = false;
    pocketed = 0;
}

void QuestTable::addBlocks()
{
    badBlocks = 0;
    const float half = QuestData::BOX_SIZE / 2.0f;
    for (int j = 0; j < data.boxCount; ++j) {
        b2Body* body = table->addPenaltyBoxBody(data.boxX[size_t(j)], data.boxY[size_t(j)], half, half);
        if (body == nullptr) {
            ++badBlocks;
            continue;
        }
        blocks.push_back(PenaltyBlock{data.boxHits[size_t(j)], true, false});
        table->setPenaltyBlock(body, &blocks.back());
    }
    for (int j = 0; j < data.circleCount; ++j) {
        b2Body* body =
            table->addPenaltyCircleBody(data.circleX[size_t(j)], data.circleY[size_t(j)], QuestData::CIRCLE_RADIUS);
        if (body == nullptr) {
            ++badBlocks;
            continue;
        }
        blocks.push_back(PenaltyBlock{data.circleHits[size_t(j)], true, false});
        table->setPenaltyBlock(body, &blocks.back());
    }
}

void QuestTable::Hole_TurnEvent(int pocket, int ball)
{
    ++pocketed;
    // Only flag 0 counts as covered here, a flag of 2 passes; the cue ball, 0, does not set it.
    if (ball != 0 && pocket >= 0 && pocket < GameEngine::POCKET_COUNT && data.pocketOpen[pocket] == 0)
        wrongPocket = true;
}

int QuestTable::shoot(const QuestShot& shot)
{
    if (finished)
        return -1;
    pocketed = 0;
    wrongPocket = false;
    strikeCue(*table, CueStrike{shot.dirX, shot.dirY, shot.power, shot.spinX, shot.spinY});
    // Counted down before the rule is asked: the last shot reaches it with 0 left and fails unless
    // it wins.
    --shots;
    int steps = 0;
    while (table->shotRunning && steps < MAX_SHOT_STEPS) {
        table->tick(GameEngine::STEP_LENGTH);
        ++steps;
    }
    // 7200 steps without rest end the stage as failed, without asking for a rule result.
    if (table->shotRunning) {
        finished = true;
        return 20;
    }
    const QuestShotOutcome outcome = questShotOutcome(table->checkTurnResult(), shots, wrongPocket);
    if (outcome != QUEST_SHOT_GOES_ON)
        finished = true;
    return outcome;
}

int QuestTable::play(const std::vector<QuestShot>& list)
{
    layout();
    int result = -1;
    for (const QuestShot& s : list) {
        result = shoot(s);
        if (finished)
            break;
    }
    return result;
}
