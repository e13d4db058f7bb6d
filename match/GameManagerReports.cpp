// What the scene reports to the match: banners done, results shown, the
// placed cue ball confirmed, the pocket called, spin input switched. Each is
// a change of the match state, so it lives here with the state's owner.
#include "match/GameManager.h"

#include "match/GameCue.h"
#include "match/GamePlayer.h"
#include "match/MatchBall.h"
#include "match/MatchHost.h"

#include "physics/GameEngine.h"

#include <cmath>

void GameManager::announceState()
{
    if (scene)
        scene->onStateEntered(state);
}

void GameManager::startBannerShown()
{
    if (state == GST_READY)
        enterState(GST_START_SHOWN);
}

void GameManager::bannerFinished()
{
    if (state == GST_START_SHOWN)
        enterState(GST_AIM);
    else if (state == GST_FOUL_SHOWN) {
        ballInHandRest = engine->getBallPosPx(0);
        enterState(GST_MOVE_BALL);
    }
}

void GameManager::resultShown()
{
    if (state == GST_MATCH_OVER || state == GST_QUEST_OVER)
        enterState(GST_RESULT);
}

void GameManager::declareResult(bool localWin)
{
    whyKey.clear(); // no shot decided it
    localWon = localWin;
    gameOver = true;
    enterState(GST_MATCH_OVER);
    announceState();
}

void GameManager::roomEnded()
{
    if (state != GST_WAIT_ACK)
        return;
    ackReceived = true;
    checkTurnEndAck(0.0f);
}

bool GameManager::oppLeft()
{
    roomEnded();
    if (!gameRunning)
        return false;
    whyKey.clear(); // no shot decided it
    stopGame();
    stopRetryWatch();
    gameOver = true;
    gameRunning = false;
    localWon = true;
    gamePlayed = true;
    setResult(true);
    enterState(GST_RESULT);
    return true;
}

void GameManager::endQuest(bool cleared)
{
    localWon = cleared;
    if (scene)
        scene->questEnded(cleared);
    enterState(GST_QUEST_OVER);
    announceState();
}

void GameManager::confirmBallInHand()
{
    if (scene)
        scene->hideFreeballButton();
    if (MatchBall* cueBall = getBall(0))
        cueBall->setMoveMarkerVisible(false);
    const int next = stateAfterBallInHand;
    if (next != GST_AIM && next != GST_CHOOSE_POCKET)
        return;
    if (gameMode == MODE_ONLINE) {
        // The ball is put where the peer puts it, through the same table px, so
        // that both tables start the shot from the same place. The peer takes a
        // free place, or the rest both tables share; a ball moved off that rest
        // onto another ball's square (pushed by the world) would be refused, so
        // it goes to the nearest free place.
        b2Vec2 cue = engine->getBallPosPx(0);
        if (!cueBallMayStand(cue.x, cue.y) && !samePlace(ballInHandRest, cue.x, cue.y))
            engine->nearestFreePlace(0, cue.x, cue.y, &cue);
        engine->setBallPos(0, cue.x, cue.y);
        if (MatchBall* cueBall = getBall(0))
            cueBall->step(0.0f);
        sendMsg_BallPos(0, cue.x, cue.y);
    }
    ballInHandRest.Set(NAN, NAN);
    enterAimOrPocketChoice(next);
}

void GameManager::endPocketChoice()
{
    enterAimOrPocketChoice(GST_AIM);
    if (scene)
        scene->pocketChoiceEnded(engine->ruleStates[turnIndex].calledPocket);
}

void GameManager::setSpinInput(bool on)
{
    inputMode = on ? 1 : 0;
    if (on)
        spinUsed = true;
    if (scene)
        scene->spinInputChanged(on);
}

void GameManager::toggleSpinInput()
{
    setSpinInput(inputMode != 1);
}

bool GameManager::placeCueBall(float x, float y)
{
    if (state != GST_MOVE_BALL || !cueBallMayStand(x, y))
        return false;
    engine->setBallPos(0, x, y);
    if (MatchBall* cueBall = getBall(0))
        cueBall->step(0.0f);
    return true;
}

bool GameManager::cueBallMayStand(float x, float y) const
{
    return std::isfinite(x) && std::isfinite(y) &&
           engine->givenPosInTable(x / GameEngine::PX_PER_METRE, y / GameEngine::PX_PER_METRE) &&
           !engine->givenPosCollide(0, x, y);
}

bool GameManager::samePlace(const b2Vec2& at, float x, float y)
{
    constexpr float SAME_PLACE_PX = 0.01f;
    return std::fabs(at.x - x) <= SAME_PLACE_PX && std::fabs(at.y - y) <= SAME_PLACE_PX;
}

void GameManager::callPocket(int pocket)
{
    if (state != GST_CHOOSE_POCKET || pocket < 0 || pocket >= GameEngine::POCKET_COUNT || turnIndex < 0 ||
        turnIndex > 1)
        return;
    engine->ruleStates[turnIndex].calledPocket = pocket;
    if (gameMode == MODE_ONLINE)
        sendMsg_TargetHole(pocket);
    endPocketChoice();
}

void GameManager::setComputerSeat(int seat, bool on)
{
    if (seat == 0 || seat == 1)
        computerSeats[seat] = on;
}

bool GameManager::isComputerSeat(int seat) const
{
    return (seat == 0 || seat == 1) && computerSeats[seat];
}

bool GameManager::isComputerTurn() const
{
    return isComputerSeat(turnIndex);
}

bool GameManager::acceptsTouch(TouchTarget target) const
{
    if (isComputerTurn())
        return false;
    switch (target) {
    case TouchTarget::TABLE:
        return (state == GST_MOVE_BALL || state == GST_AIM) && (inputMode == 0 || inputMode == 1);
    case TouchTarget::CUE:
        return !isRemoteTurn() && state == GST_AIM && inputMode == 0 && (!scene || scene->isTouchEnabled());
    case TouchTarget::BALL:
        return state == GST_AIM;
    }
    return false;
}
