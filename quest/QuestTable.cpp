#include "quest/QuestTable.h"

namespace
{
// Parking places far above the table for balls a stage does not use, table px.
constexpr float kParked[16][2] = {
    {0.0f, 0.0f},
    {320.0f, 1610.0f}, {288.0f, 1650.0f}, {352.0f, 1650.0f}, {256.0f, 1690.0f}, {320.0f, 1690.0f},
    {384.0f, 1690.0f}, {224.0f, 1730.0f}, {288.0f, 1730.0f}, {352.0f, 1730.0f}, {416.0f, 1730.0f},
    {190.0f, 1770.0f}, {256.0f, 1770.0f}, {320.0f, 1770.0f}, {384.0f, 1770.0f}, {448.0f, 1770.0f},
};
constexpr float kSpinToTip = 14.625f / 66.0f;  // spin control px to tip offset in table px
}  // namespace

QuestTable::QuestTable(const QuestData& stage)
    : data(stage), table(std::make_unique<GameEngine>(0, this))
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
    return data.missionKind == 1 && i >= 7 ? i + 2 : i + 1;
}

void QuestTable::place(int ball, float x, float y)
{
    // Every ball placed so far stands where it will stay; the check sees them all.
    if (table->givenPosCollide(ball, x, y))
        ++badBalls;
    table->setBallPos(ball, x, y);
}

void QuestTable::layout()
{
    table->removeAllPenaltyBody();
    blocks.clear();
    table->currentPlayer = 0;
    table->setBall(data.cueX, data.cueY);
    // Everything off the table first, so each ball is checked against the stage only.
    for (int b = 1; b < GameEngine::BALL_COUNT; ++b)
        table->setBallPos(b, kParked[b][0], kParked[b][1]);
    badBalls = 0;
    table->setBallPos(0, kParked[1][0], kParked[1][1] - 300.0f);
    place(0, data.cueX, data.cueY);

    bool used[GameEngine::BALL_COUNT] = {true};
    for (int i = 0; i < data.ballCount; ++i)
    {
        const int b = ballNumber(i);
        if (b < GameEngine::BALL_COUNT)
        {
            place(b, data.ballX[size_t(i)], data.ballY[size_t(i)]);
            used[b] = true;
        }
    }
    for (int b = 1; b < GameEngine::BALL_COUNT; ++b)
        if (!used[b])
            table->ballRemove(b);
    if (data.missionKind == 1 && table->getBallBody(data.keyBall) != nullptr)
    {
        table->ballAlive(data.keyBall);
        place(data.keyBall, data.keyBallX, data.keyBallY);
    }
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
    for (int j = 0; j < data.boxCount; ++j)
    {
        b2Body* body = table->addPenaltyBoxBody(data.boxX[size_t(j)], data.boxY[size_t(j)], half, half);
        if (body == nullptr)
        {
            ++badBlocks;
            continue;
        }
        blocks.push_back(PenaltyBlock{data.boxHits[size_t(j)], true, false});
        table->setPenaltyBlock(body, &blocks.back());
    }
    for (int j = 0; j < data.circleCount; ++j)
    {
        b2Body* body = table->addPenaltyCircleBody(data.circleX[size_t(j)], data.circleY[size_t(j)],
                                                   QuestData::CIRCLE_RADIUS);
        if (body == nullptr)
        {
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
    if (ball != 0 && pocket >= 0 && pocket < GameEngine::POCKET_COUNT && data.pocketOpen[pocket] == 0)
        wrongPocket = true;
}

int QuestTable::shoot(const QuestShot& shot)
{
    if (finished)
        return -1;
    pocketed = 0;
    wrongPocket = false;
    const float power = float(shot.power < 0 ? 0 : (shot.power > 100 ? 100 : shot.power));
    table->applyForce(0, power * shot.dirX, power * shot.dirY, shot.spinX * kSpinToTip,
                      shot.spinY * kSpinToTip);
    --shots;
    int steps = 0;
    while (table->shotRunning && steps < MAX_SHOT_STEPS)
    {
        table->tick(GameEngine::STEP_LENGTH);
        ++steps;
    }
    if (table->shotRunning)
    {
        finished = true;
        return 20;
    }
    int result = table->checkTurnResult();
    if (shots == 0 && result != 10)
        result = 20;
    if (wrongPocket)
        result = 20;
    if (result == 10 || result == 20)
        finished = true;
    else
        result = 0;
    return result;
}

int QuestTable::play(const std::vector<QuestShot>& list)
{
    layout();
    int result = -1;
    for (const QuestShot& s : list)
    {
        result = shoot(s);
        if (finished)
            break;
    }
    return result;
}
