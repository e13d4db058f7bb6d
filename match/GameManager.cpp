// Match manager: construction, racks, players and the set-up of a game.

#include "match/GameManager.h"

#include "match/GameCue.h"
#include "match/GamePlayer.h"
#include "match/MatchBall.h"
#include "match/MatchHost.h"
#include "match/MatchRecorder.h"
#include "app/PlayerDataInfo.h"

#include "app/utils.h"
#include "physics/GameEngine.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

namespace {
// Indexed by ball number, with entry 0 as a filler. Ball 1 is the tip of the diamond and ball 9
// its centre. Neighbours in adjacent rows differ by 24 and 30 px, about 38.4 px apart, which is
// more than the 29.25 px at which balls touch.
const b2Vec2 NINE_BALL_RACK[10] = {
    {0.0f, 0.0f},     {205.0f, 443.5f}, {181.0f, 473.5f}, {229.0f, 533.5f}, {253.0f, 503.5f},
    {229.0f, 473.5f}, {157.0f, 503.5f}, {205.0f, 563.5f}, {181.0f, 533.5f}, {205.0f, 503.5f},
};

// Far above the table; ball 11 stands at 190, not 192.
const b2Vec2 PARKING[16] = {
    {0.0f, 0.0f},      {320.0f, 1610.0f}, {288.0f, 1650.0f}, {352.0f, 1650.0f}, {256.0f, 1690.0f}, {320.0f, 1690.0f},
    {384.0f, 1690.0f}, {224.0f, 1730.0f}, {288.0f, 1730.0f}, {352.0f, 1730.0f}, {416.0f, 1730.0f}, {190.0f, 1770.0f},
    {256.0f, 1770.0f}, {320.0f, 1770.0f}, {384.0f, 1770.0f}, {448.0f, 1770.0f},
};

// Moves node under parent (if both exist and it is not there yet), keeping it alive.
void reparent(engine::Node* node, engine::Node* parent)
{
    if (node == nullptr || node->getParent() == parent)
        return;
    // The old parent may hold the last reference, so without this retain the removal could destroy
    // the node before it is added again.
    node->retain();
    if (node->getParent() != nullptr)
        node->removeFromParentAndCleanup(false);
    // With a null parent the node simply ends up detached, as happens in moveBallToLayers when the
    // layer does not exist.
    if (parent != nullptr)
        parent->addChild(node);
    node->release();
}
} // namespace

// Ball 0 and numbers outside the table give (0, 0), which callers must not take for a parking
// place.
b2Vec2 GameManager::getParkingPos(int ball)
{
    return (ball >= 1 && ball <= 15) ? PARKING[ball] : b2Vec2(0.0f, 0.0f);
}

// Only balls 1 to 9 have a place here: ball 12 gives (0, 0), though getParkingPos knows it.
b2Vec2 GameManager::getNineBallRackPos(int ball)
{
    return (ball >= 1 && ball <= 9) ? NINE_BALL_RACK[ball] : b2Vec2(0.0f, 0.0f);
}

// The order matters: the layers must be known and the engine must exist before setUp, which writes
// the turn into the engine and hangs the ball nodes on the layers. The scene may be null, in which
// case the match runs without layers or sound.
GameManager::GameManager(MatchHost* host, int mode, int kind)
{
    Node::init();
    recorder = std::make_unique<MatchRecorder>();
    scene = host;
    gameMode = mode;
    gameKind = kind;
    if (scene != nullptr) {
        scene->attachManager(this);
        cueLayer = scene->getCueLayer();
        shadowLayer = scene->getShadowLayer();
        ballLayer = scene->getBallLayer();
    }
    engine = new GameEngine(static_cast<unsigned>(kind), this);
    engine->setGameMode(mode);
    // The hook captures this manager by raw pointer, so the engine must not outlive it; the
    // destructor deletes the engine.
    engine->setSoundHook([this](const char* key) {
        if (scene != nullptr)
            scene->playSound(key);
    });
    setUp();
}

// Stops the watches first, then releases players and balls while the engine still exists. The
// scene is detached last, so the engine's sound hook has a valid scene until the engine is gone.
GameManager::~GameManager()
{
    stopAckWatch();
    stopRetryWatch();
    for (GamePlayer* player : players)
        player->release();
    players.clear();
    for (MatchBall* ball : balls)
        ball->release();
    balls.clear();
    delete engine;
    engine = nullptr;
    if (scene != nullptr)
        scene->detachManager(this);
}

// Clears the two lists without releasing their entries, so both must be empty on entry, as they
// are when the constructor calls it.
void GameManager::setUp()
{
    wrongPocket = false;
    whyKey.clear();
    nineBack = false;
    aimTimedOut = false;
    setTurnIndex(0);
    inputMode = 0;
    pocketedThisTurn = 0;
    spinUsed = angleModeUsed = false;
    stateAfterBallInHand = 0;
    gamePlayed = false;
    touchDown = touchDrag = touchUp = b2Vec2(0.0f, 0.0f);
    players.clear();
    balls.clear();

    PlayerDataInfo* mine = scene ? scene->getMyPlayerData() : nullptr;
    if (mine == nullptr)
        mine = PlayerDataInfo::create();
    // The local player takes slot 0 and an opponent slot 1; turnIndex, getMyPlayer and
    // getOppPlayer depend on this order.
    if (GamePlayer* me = GamePlayer::create(this, mine, 0, true)) {
        me->retain();
        players.push_back(me);
    }
    if (gameMode == MODE_TWO_PLAYER) {
        addOppUser(false);
    } else if (gameMode == MODE_ONLINE) {
        // The opponent's data is filled into a new object, which stays separate from the one the
        // scene holds.
        PlayerDataInfo* copy = PlayerDataInfo::create();
        copy->setUserInfo(scene ? scene->getOppPlayerData() : nullptr);
        if (GamePlayer* opp = GamePlayer::create(this, copy, 1, false)) {
            opp->retain();
            players.push_back(opp);
        }
    }
    init_ball();
}

// Other modes fall through without starting anything.
void GameManager::readyWaitGame()
{
    if (gameMode == MODE_QUEST || gameMode == MODE_TWO_PLAYER || gameMode == MODE_ONLINE)
        initGame();
}

void GameManager::returnRailBalls()
{
    // Every ball node back on the ball layer: the parked ones and any other
    // that a stopped turn left in the table picture.
    for (MatchBall* ball : balls)
        moveBallToLayers(ball);
}

// Does nothing for a node already on its layer, so it can be run over the whole list at any time.
void GameManager::moveBallToLayers(MatchBall* ball)
{
    if (ball == nullptr)
        return;
    reparent(ball->getBallNode(), ballLayer);
    reparent(ball->getShadow(), shadowLayer);
}

// Starts a new game: clears the flags, finds a free cue ball spot, decides who begins and then
// lays the rack. The turn must be settled before setGame, because the layout shows the cue of the
// player who has it.
void GameManager::initGame()
{
    stopRetryWatch();
    wrongPocket = false;
    whyKey.clear();
    nineBack = false;
    aimTimedOut = false;
    turnEndReceived = false;
    coarseAim = true;
    gameOver = false;
    gameRunning = false;
    pocketedThisTurn = 0;
    spinUsed = angleModeUsed = false;
    setMyRetry(false);
    setOppRetry(false);
    setGiveup(false);
    if (MatchBall* cueBall = getBall(0))
        cueBall->setMoveMarkerVisible(false);
    returnRailBalls();

    float x = 0.0f;
    float y = 0.0f;
    do {
        // Draws x from 120 to 349 and y from 101 to 220, and tries again while the engine reports
        // a collision.
        x = static_cast<float>(utils::rand() % 230u + 120u);
        y = 220.0f - static_cast<float>(utils::rand() % 120u);
    } while (engine->givenPosCollide(-1, x, y));
    // Kept because setFirstTurn may send the spot, setGame records it and resetGame puts the ball
    // back on it.
    cueStartX = x;
    cueStartY = y;
    engine->setBall(x, y);
    setFirstTurn();
    aimBallIndex = gameKind == 0 ? 9 : 1;
    const bool firstBreak = scene ? scene->isFirstBreak() : true;
    // In an online game the side without the first break does not lay its rack here. Without a
    // scene, the first break counts as local.
    if (!(gameMode == MODE_ONLINE && !firstBreak))
        setGame();
    OnTargetBallDetermined(KIND_NONE, KIND_NONE);
    announceState();
}

void GameManager::setGame()
{
    coarseAim = true;
    pocketedThisTurn = 0;
    spinUsed = angleModeUsed = false;
    layOutRack(getBall(aimBallIndex));
    setMyRetry(false);
    setOppRetry(false);
    gameRunning = true;
    // Comes after the layout so that the recorder gets the engine with the balls in place. Without
    // a scene the quest stage is passed as null and -1.
    recorder->gameStarted(*engine, gameKind, gameMode, turnIndex, cueStartX, cueStartY,
                          scene ? scene->questStage() : nullptr, scene ? scene->questStageIndex() : -1, turnName(0),
                          turnName(1));
    if (players.size() == 2)
        showTurnToast(turnName(turnIndex) + (scene ? scene->getString("turn") : std::string()) + "\n", true);
}

// Shared by setGame and resetGame. The player in turn is aimed at the given ball first;
// initGameBall aims the current cue again once the balls have been dealt with.
void GameManager::layOutRack(MatchBall* aimTarget)
{
    for (GamePlayer* player : players) {
        if (player->hasTurn()) {
            player->showCue();
            player->cue->setAng(aimTarget);
        } else {
            player->hideCue();
        }
    }
    initGameBall();
    // Old blocks go before the quest adds its own, otherwise a replay would stack a second set on
    // the first.
    removeAllPenaltyBody();
    if (gameMode == MODE_QUEST && scene)
        scene->questAddBlocks();
    if (scene)
        scene->resetDieballInfo();
    initGameTime();
    resetGameTime(AIM_TIME);
}

// Replays from the stored cue ball spot, with no new draw, no change of turn and no new recording.
// The aim goes to the engine's target ball, not to aimBallIndex.
void GameManager::resetGame()
{
    coarseAim = true;
    pocketedThisTurn = 0;
    spinUsed = angleModeUsed = false;
    returnRailBalls();
    engine->setBall(cueStartX, cueStartY);
    enterState(GST_AIM);
    layOutRack(getTargetBall());
    gameRunning = true;
}

void GameManager::initGameBall()
{
    if (gameMode == MODE_QUEST) {
        if (scene)
            scene->questInitBalls();
    } else if (gameKind == 0) {
        // This kind only makes the balls visible again; their positions are left untouched.
        for (int i = 1; i < GameEngine::BALL_COUNT; ++i)
            if (MatchBall* ball = getBall(i)) {
                ball->getBallNode()->setVisible(true);
                ball->getShadow()->setVisible(true);
            }
    } else {
        // Balls 1 to 9 go to the rack and come alive; the rest are parked and taken out of play.
        // PARKING has 16 entries, so BALL_COUNT must not exceed that. The cue ball is skipped,
        // since the callers of the layout place it.
        for (int i = 1; i < GameEngine::BALL_COUNT; ++i) {
            MatchBall* ball = getBall(i);
            const bool inPlay = i <= 9;
            const b2Vec2 p = inPlay ? NINE_BALL_RACK[i] : PARKING[i];
            engine->setBallPos(i, p.x, p.y);
            if (inPlay)
                engine->ballAlive(i);
            else
                engine->ballRemove(i);
            if (ball) {
                ball->getBallNode()->setVisible(inPlay);
                ball->getShadow()->setVisible(inPlay);
                ball->step(0.0f);
            }
        }
    }
    // With no target ball this passes null, which aims the cue at (0, 0).
    if (GameCue* cue = getCurrentCue())
        cue->setAng(getTargetBall());
}

void GameManager::setFirstTurn()
{
    // A lone player begins and is always index 0.
    if (players.size() < 2) {
        enterState(GST_AIM);
        firstTurn = 0;
        setTurnIndex(0);
        resetGameTime(AIM_TIME);
        enterState(GST_READY);
        return;
    }
    if (gameMode == MODE_ONLINE) {
        const bool firstBreak = scene ? scene->isFirstBreak() : true;
        // The first online game goes by the scene's first break; later ones are opened by the
        // winner. Index 0 is the local player, so a local loss gives 1.
        if (!gamePlayed)
            firstTurn = firstBreak ? 0 : 1;
        else
            firstTurn = localWon ? 0 : 1;
        // Depends on the first break and not on firstTurn, so this side sends the cue ball spot
        // even when the opponent opens.
        if (firstBreak)
            sendMsg_initGame(0, cueStartX, cueStartY);
    } else {
        firstTurn = 0;
    }
    setTurnIndex(firstTurn);
    // The state passes through GST_AIM, the clock is set, and the game is left in GST_READY.
    enterState(GST_AIM);
    resetGameTime(AIM_TIME);
    enterState(GST_READY);
}

void GameManager::setBall(int index)
{
    // The destructor releases every ball in the list, so a ball from the scene must arrive with a
    // reference for this manager. One made here is autoreleased and gets its own retain.
    MatchBall* ball = scene ? scene->createBall(*this, index) : nullptr;
    if (ball == nullptr) {
        ball = MatchBall::create(this, index);
        if (ball == nullptr)
            return;
        ball->retain();
    }
    balls.push_back(ball);
    if (ballLayer)
        ballLayer->addChild(ball->getBallNode());
    if (shadowLayer)
        shadowLayer->addChild(ball->getShadow());
}

void GameManager::init_ball()
{
    // Balls without a body get no entry, so a place in the list need not equal the ball number.
    for (int i = 0; i < GameEngine::BALL_COUNT; ++i)
        if (engine->getBallBody(i) != nullptr)
            setBall(i);
}

void GameManager::addOppUser(bool roomOwner)
{
    if (GamePlayer* opp = GamePlayer::create(this, PlayerDataInfo::create(), 1, roomOwner)) {
        opp->retain();
        players.push_back(opp);
    }
}

// The acknowledgement watch is stopped even when there is no opponent. The player left behind
// becomes room owner.
void GameManager::removeOppUser()
{
    stopAckWatch();
    if (players.size() < 2)
        return;
    players[1]->release();
    players.erase(players.begin() + 1);
    players[0]->roomOwner = true;
}

bool GameManager::getOppUserIn() const
{
    return players.size() == 2;
}

bool GameManager::getIsRoomOwner() const
{
    return !players.empty() && players[0]->roomOwner;
}

GamePlayer* GameManager::getMyPlayer() const
{
    return players.empty() ? nullptr : players[0];
}

GamePlayer* GameManager::getOppPlayer() const
{
    return players.size() < 2 ? nullptr : players[1];
}

// Null when the index has no player, for example when turnIndex is still 1 after removeOppUser.
GamePlayer* GameManager::getCurrentTurnPlayer() const
{
    if (turnIndex < 0 || static_cast<size_t>(turnIndex) >= players.size())
        return nullptr;
    return players[static_cast<size_t>(turnIndex)];
}

GameCue* GameManager::getCurrentCue() const
{
    GamePlayer* player = getCurrentTurnPlayer();
    return player ? player->cue : nullptr;
}

// Searches by number for that reason, and gives null for a ball that was never created.
MatchBall* GameManager::getBall(int number) const
{
    for (MatchBall* ball : balls)
        if (ball->getBallNumber() == number)
            return ball;
    return nullptr;
}

MatchBall* GameManager::getTargetBall() const
{
    // 0 from the engine means no target, not the cue ball.
    const int target = engine->getTargetBall();
    return target == 0 ? nullptr : getBall(target);
}

// The engine keeps its own copy of the turn, so changes must come through here to keep both equal.
void GameManager::setTurnIndex(int index)
{
    turnIndex = index;
    engine->currentPlayer = index;
}

bool GameManager::addPenaltyBoxBody(int hits, float x, float y, float width, float height)
{
    // The engine takes half sizes and the scene full ones: a 60 by 20 block is passed as 30 and
    // 10. If no body is made, the scene hears nothing.
    b2Body* body = engine->addPenaltyBoxBody(x, y, width * 0.5f, height * 0.5f);
    if (body == nullptr)
        return false;
    if (scene)
        scene->questBlockAdded(body, hits, width, height, false);
    return true;
}

bool GameManager::addPenaltyCircleBody(int hits, float x, float y, float radius)
{
    b2Body* body = engine->addPenaltyCircleBody(x, y, radius);
    if (body == nullptr)
        return false;
    // The scene is told the diameter as width and height, so a radius of 15 is reported as 30 by
    // 30.
    if (scene)
        scene->questBlockAdded(body, hits, 2.0f * radius, 2.0f * radius, true);
    return true;
}

void GameManager::removeAllPenaltyBody()
{
    engine->removeAllPenaltyBody();
}

void GameManager::stopGame()
{
    // Clearing forces does not take away speed, so the balls are stopped separately, before the
    // pocketed ones are processed.
    engine->getWorld()->ClearForces();
    engine->stopAllBalls();
    engine->procTurnHoleBall();
    for (GamePlayer* player : players)
        player->hideCue();
    if (scene)
        scene->removePocket();
}
