/*
 * Gives a player a cue and a turn clock and ties both to the manager's turnIndex. Creation builds
 * the cue and puts its nodes on the cue layer; showing or hiding the cue also switches the balls'
 * target markers. resetGameTime starts the clock, checkGameTime advances it and
 * getRemainTimePercent reads it, with the last two inert while another player has the turn.
 */
#include "match/GamePlayer.h"

#include "match/GameCue.h"
#include "match/GameManager.h"
#include "match/MatchBall.h"
#include "app/PlayerDataInfo.h"

#include "engine/Sprite.h"
#include "physics/GameEngine.h"

GamePlayer* GamePlayer::create(GameManager* manager, PlayerDataInfo* data, int playerIndex, bool roomOwner)
{
    auto* player = new GamePlayer();
    player->playerIndex = playerIndex;
    player->roomOwner = roomOwner;
    return engine::autoreleaseIf(player, player->initPlayer(manager, data));
}

bool GamePlayer::initPlayer(GameManager* owner, PlayerDataInfo* info)
{
    if (!Node::init())
        return false;
    manager = owner;
    // The data is retained here and released in the destructor; manager stays a plain pointer, so
    // it must outlive its use here.
    engine::assignRetained(data, info);
    GameCue* made = GameCue::create(owner, 0);
    if (made == nullptr)
        return false;
    engine::assignRetained(cue, made);
    // Without a cue layer the five nodes stay unplaced, yet initialisation still succeeds.
    if (engine::Node* layer = owner->getCueLayer()) {
        layer->addChild(cue->getCueShadow());
        layer->addChild(cue->getCuePicture());
        layer->addChild(cue->getGhostBall());
        layer->addChild(cue->getObjectLine());
        layer->addChild(cue->getGlanceLine());
    }
    return true;
}

GamePlayer::~GamePlayer()
{
    // The cue takes its pictures off the cue layer when it goes.
    engine::releaseAndClear(cue);
    engine::releaseAndClear(data);
}

bool GamePlayer::hasTurn() const
{
    return manager != nullptr && manager->turnIndex == playerIndex;
}

void GamePlayer::showCue()
{
    cue->getCueShadow()->setVisible(true);
    cue->setVisible(true);
    cue->getGhostBall()->setVisible(true);
    if (hasTurn()) {
        cue->getObjectLine()->setVisible(true);
        cue->getGlanceLine()->setVisible(true);
    }
    showTargetBallInfo();
}

void GamePlayer::hideCue()
{
    cue->getCueShadow()->setVisible(false);
    cue->setVisible(false);
    cue->getGhostBall()->setVisible(false);
    cue->getObjectLine()->setVisible(false);
    cue->getGlanceLine()->setVisible(false);
    hideTargetBallInfo();
}

void GamePlayer::showTargetBallInfo()
{
    if (!hasTurn())
        return;
    GameEngine* table = manager->getEngine();
    if (table->gameKind == 0) {
        for (int i = 0; i < GameEngine::BALL_COUNT; ++i)
            if (table->isTargetBall_8Ball(i))
                if (MatchBall* ball = manager->getBall(i))
                    ball->setTargetMarkerBig(true);
    } else if (MatchBall* ball = manager->getTargetBall()) {
        ball->setTargetMarkerBig(true);
    }
}

void GamePlayer::hideTargetBallInfo()
{
    // Call this before turnIndex moves on: once the turn has passed, it returns here and leaves
    // the markers enlarged.
    if (!hasTurn())
        return;
    for (int i = 0; i < GameEngine::BALL_COUNT; ++i)
        if (MatchBall* ball = manager->getBall(i))
            ball->setTargetMarkerBig(false);
}

void GamePlayer::initGameTime()
{
    elapsed = 0.0f;
    timerRunning = false;
}

void GamePlayer::resetGameTime(float seconds)
{
    elapsed = 0.0f;
    timeLimit = seconds;
    timerRunning = true;
}

bool GamePlayer::checkGameTime(float dt)
{
    if (!hasTurn() || !timerRunning)
        return true;
    elapsed += dt;
    // Time-up is reported once: with a limit of 30, elapsed 29.9 and dt 0.2 give 30.1 and false;
    // later calls return true because the timer has stopped.
    if (elapsed >= timeLimit) {
        timerRunning = false;
        elapsed = 0.0f;
        return false;
    }
    return true;
}

float GamePlayer::getRemainTimePercent() const
{
    // The limit test also prevents a division by zero. A limit of 30 with 12 elapsed gives 0.6.
    if (!hasTurn() || timeLimit <= 0.0f)
        return 1.0f;
    return (timeLimit - elapsed) / timeLimit;
}
