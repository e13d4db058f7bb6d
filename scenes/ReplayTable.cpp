/*
 * Strikes the shots of a saved game again on a private GameManager and keeps the ball and block
 * pictures in step with its engine. initWith makes the layers, then the manager with this table as
 * its host, then a MatchReplay working on the manager's engine. After rack, shots run either at
 * once through skipTo or frame by frame: startShot sets `rolling`, advance ticks the engine, and
 * finishShot leaves its result in `check`. A finished rack, skip or shot ends in settleNodes,
 * which brings the pictures back in line with the engine.
 */
#include "scenes/ReplayTable.h"

#include "Ball/GameBall.h"
#include "match/GameManager.h"
#include "match/GamePlayer.h"
#include "match/MatchBall.h"
#include "match/MatchRecorder.h"
#include "physics/GameEngine.h"

#include "quest/QuestData.h"
#include "ui/TiledSprite.h"

#include "app/AppManager.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include <algorithm>

namespace {
// A block's frames: hits left 1 to 5, then the unbreakable look (as the play scene shows them).
const std::vector<std::string> BOX_FRAMES = {"game/block000.png", "game/block001.png", "game/block002.png",
                                             "game/block003.png", "game/block004.png", "game/block004.png"};
const std::vector<std::string> CIRCLE_FRAMES = {"game/block100.png", "game/block101.png", "game/block102.png",
                                                "game/block103.png", "game/block104.png", "game/block104.png"};
constexpr int UNBREAKABLE_FRAME = 5;

// Moves a node to another parent without clean-up. A node already in place is left alone, so
// settleNodes can call this after every shot.
void reparent(engine::Node* node, engine::Node* parent)
{
    if (node == nullptr || parent == nullptr || node->getParent() == parent)
        return;
    // The old parent may hold the last reference; this one keeps the node alive between removal
    // and adding.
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
    blockLayer = engine::Node::create();
    addChild(blockLayer);
    addChild(shadowLayer);
    addChild(ballLayer);
    addChild(cueLayer);
    cueLayer->setVisible(false);
    // The layers have to exist by now: the manager gets this table as its host, and the layer
    // getters would return null before.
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
    // The replay was built on the manager's engine, so it goes before the manager's reference is
    // given up.
    play.reset();
    if (match) {
        match->release();
        match = nullptr;
    }
}

bool ReplayTable::rack(std::string& reason)
{
    // Drops a shot still rolling, so advance cannot finish it on the new rack. The nodes are
    // settled even when the rack differs from the record.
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
    // With nextShot() at 0 and `shot` 3, shots 0, 1 and 2 are struck. A target at or behind the
    // next shot strikes nothing. `check` keeps the result of the last one struck.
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
    // A pace of zero or less becomes real time; otherwise the engine would never move on.
    speed = pace > 0.0f ? pace : 1.0f;
    match->setTurnIndex(play->upcoming().shooter);
    frames = 0;
    play->beginShot();
    rolling = match->getEngine()->shotRunning;
    // A shot that sets nothing rolling would never be closed by advance, so it is finished here
    // with zero frames.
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
    // The pace scales time, not the number of ticks: at 0.25 a frame of 0.016 s moves the engine
    // by 0.004 s.
    table->tick(dt * speed);
    ++frames;
    showBlocks();
    // The frame limit ends a shot whose balls do not come to rest, so `rolling` cannot stay set
    // for good.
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

void ReplayTable::showBlocks()
{
    GameEngine* table = match->getEngine();
    // Blocks broken since the last look lose their pictures.
    for (auto it = blockPictures.begin(); it != blockPictures.end();) {
        // The key may belong to a body that is already gone, so it only serves for the look-up
        // here.
        if (table->isContainsPenaltyBody(it->first)) {
            ++it;
            continue;
        }
        it->second->removeFromParentAndCleanup(true);
        // erase returns the next entry; the old iterator is no longer valid.
        it = blockPictures.erase(it);
    }
    for (b2Body* body : table->penaltyBodies) {
        const PenaltyBlock* block = table->getPenaltyBlock(body);
        if (block == nullptr || !block->standing)
            continue;
        // Looking up a new body inserts a null picture, which marks it as still to be built. If
        // building fails the entry is erased, so the loop above never meets a null and the next
        // call tries again.
        TiledSprite*& picture = blockPictures[body];
        if (picture == nullptr) {
            const b2Fixture* fixture = body->GetFixtureList();
            const bool circle = fixture && fixture->GetType() == b2Shape::e_circle;
            const float size = circle ? 2.0f * QuestData::CIRCLE_RADIUS : QuestData::BOX_SIZE;
            picture = TiledSprite::createWithFiles(circle ? CIRCLE_FRAMES : BOX_FRAMES);
            if (picture == nullptr) {
                blockPictures.erase(body);
                continue;
            }
            const b2Vec2 p = GameEngine::tablePx(body->GetPosition());
            picture->setPosition(p.x, p.y);
            const engine::Size box = picture->getContentSize();
            // Stretches the picture to the block's size on the table, whatever its pixel size; an
            // empty picture would mean a division by zero.
            if (box.width > 0.0f && box.height > 0.0f)
                picture->setScale(size / box.width, size / box.height);
            blockLayer->addChild(picture);
        }
        // 3 hits left give frame 2; 0 is held at frame 0 and 9 at frame 4.
        picture->setTileIndex(block->unbreakable ? UNBREAKABLE_FRAME : std::max(0, std::min(4, block->hitsLeft - 1)));
    }
}

void ReplayTable::settleNodes()
{
    showBlocks();
    GameEngine* table = match->getEngine();
    for (int i = 0; i < GameEngine::BALL_COUNT; ++i) {
        MatchBall* ball = match->getBall(i);
        const BallData* data = table->getBallData(i);
        if (ball == nullptr || data == nullptr)
            continue;
        // Only balls on the table change layers; a pocketed one stays under its present parent.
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
    // A std::string must not be built from null, so a missing app or text gives an empty one.
    return text ? text : "";
}

MatchBall* ReplayTable::createBall(GameManager& owner, int index)
{
    GameBall* ball = GameBall::create(&owner, index);
    // This reference is handed over with the returned ball; null passes through as it is.
    if (ball)
        ball->retain();
    return ball;
}
