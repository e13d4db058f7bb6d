#include "scenes/ReplayTable.h"

#include "Ball/GameBall.h"
#include "match/GameManager.h"
#include "match/GamePlayer.h"
#include "match/MatchBall.h"
#include "match/MatchRecorder.h"
#include "physics/GameEngine.h"

#include "app/AppManager.h"

namespace {
void reparent(engine::Node* node, engine::Node* parent)
{
    if (node == nullptr || parent == nullptr || node->getParent() == parent)
        return;
    node->retain();
    if (node->getParent() != nullptr)
        node->removeFromParentAndCleanup(false);
    parent->addChild(node);
    node->release();
}
} // namespace

ReplayTable* ReplayTable::create(const MatchRecord& record)
{
    auto* table = new ReplayTable();
    return engine::autoreleaseIf(table, table->initWith(record));
}

bool ReplayTable::initWith(const MatchRecord& record)
{
    if (!Node::init())
        return false;
    rec = record;
    shadowLayer = engine::Node::create();
    ballLayer = engine::Node::create();
    cueLayer = engine::Node::create();
    addChild(shadowLayer);
    addChild(ballLayer);
    addChild(cueLayer);
    cueLayer->setVisible(false);
    match = new GameManager(this, rec.gameMode, rec.gameKind);
    for (GamePlayer* player : match->getPlayers())
        player->hideCue();
    // The replay, not the turn flow, moves this table: nothing is recorded.
    match->getRecorder().setEnabled(false);
    play = std::make_unique<MatchReplay>(*match->getEngine(), rec);
    return true;
}

ReplayTable::~ReplayTable()
{
    play.reset();
    if (match) {
        match->release();
        match = nullptr;
    }
}

bool ReplayTable::rack(std::string& reason)
{
    rolling = false;
    const bool same = play->rack(reason);
    match->setTurnIndex(rec.firstTurn);
    settleNodes();
    return same;
}

void ReplayTable::skipTo(int shot)
{
    GameEngine* table = match->getEngine();
    // Struck at once and unseen: the listener would move pictures for nothing.
    GameEngineListener* listener = table->getListener();
    table->setListener(nullptr);
    while (!play->done() && play->nextShot() < shot) {
        match->setTurnIndex(play->upcoming().shooter);
        check = play->playShot();
    }
    table->setListener(listener);
    settleNodes();
}

bool ReplayTable::startShot(float pace)
{
    if (play->done() || rolling)
        return false;
    speed = pace > 0.0f ? pace : 1.0f;
    match->setTurnIndex(play->upcoming().shooter);
    frames = 0;
    play->beginShot();
    rolling = match->getEngine()->shotRunning;
    if (!rolling) {
        check = play->finishShot(0);
        settleNodes();
    }
    return true;
}

void ReplayTable::advance(float dt)
{
    if (!rolling)
        return;
    GameEngine* table = match->getEngine();
    table->tick(dt * speed);
    ++frames;
    if (table->shotRunning && frames < MatchReplay::MAX_SHOT_STEPS)
        return;
    rolling = false;
    check = play->finishShot(frames);
    settleNodes();
}

int ReplayTable::groupOf(int player) const
{
    if (player < 0 || player > 1)
        return -1;
    const PlayerRuleState& r = match->getEngine()->ruleStates[player];
    return r.groupAssigned ? int(r.targetKind) : -1;
}

void ReplayTable::settleNodes()
{
    GameEngine* table = match->getEngine();
    for (int i = 0; i < GameEngine::BALL_COUNT; ++i) {
        MatchBall* ball = match->getBall(i);
        const BallData* data = table->getBallData(i);
        if (ball == nullptr || data == nullptr)
            continue;
        if (data->onTable) {
            reparent(ball->getBallNode(), ballLayer);
            reparent(ball->getShadow(), shadowLayer);
        }
        ball->step(0.0f);
    }
}

void ReplayTable::playSound(const char* key)
{
    if (AppManager* app = AppManager::sharedAppManagerIfExists())
        app->playSoundEffect(key);
}

std::string ReplayTable::getString(const char* key)
{
    AppManager* app = AppManager::sharedAppManagerIfExists();
    const char* text = app ? app->getstringData(key) : nullptr;
    return text ? text : "";
}

MatchBall* ReplayTable::createBall(GameManager& owner, int index)
{
    GameBall* ball = GameBall::create(&owner, index);
    if (ball)
        ball->retain();
    return ball;
}
