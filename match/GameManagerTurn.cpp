// Match manager: the per-frame turn engine, shot evaluation, change of turn,
// turn timers, the acknowledgement and retry watches, give-up and pause, and
// what the manager does with the table's events.

#include "match/GameManager.h"

#include "match/GameCue.h"
#include "match/GamePlayer.h"
#include "match/MatchBall.h"
#include "match/MatchHost.h"
#include "match/MatchRecorder.h"
#include "match/ShotWhy.h"
#include "app/PlayerDataInfo.h"

#include "app/utils.h"
#include "physics/GameEngine.h"
#include "quest/QuestRule.h"

#include <box2d/b2_body.h>

namespace {
// Moves the match on frame by frame, from balls at rest to the next shot or the result. update
// ticks the engine and, once a shot has stopped, lets checkTurn turn the rules' verdict into a
// change of turn, a rerack, a quest end or a finished match. With two players the shooter on seat
// 0 then passes through GST_WAIT_ACK, the state checkTurn chose being held in stateBeforeAck until
// checkTurnEndAck restores it. Clocks, give-up, pause and retry act on the same state through
// enterState. The table events at the end keep the balls' pictures and the per-turn counts in
// step.
const char* const ACK_WATCH = "turnEndAck";
const char* const RETRY_WATCH = "oppRetry";
constexpr float ACK_INTERVAL = 0.01f;  // s
constexpr float RETRY_INTERVAL = 0.1f; // s
} // namespace

void GameManager::update(float dt)
{
    // Neither the physics nor the turn clock moves during a pause.
    if (state == GST_PAUSED)
        return;
    // Ticked before the state is looked at, so a shot that stops in this frame is judged in this
    // frame.
    engine->tick(dt);
    if (state == GST_SHOT) {
        if (engine->shotRunning)
            return;
        if (turnIndex == 0) {
            // Comes before the snapshot, so that whatever it changes on the table is in the
            // positions sent. It may also pass the turn, but the branch for seat 0 has been chosen
            // by then.
            checkTurn();
            float x[GameEngine::BALL_COUNT] = {};
            float y[GameEngine::BALL_COUNT] = {};
            bool alive[GameEngine::BALL_COUNT] = {};
            for (int i = 0; i < GameEngine::BALL_COUNT; ++i) {
                // A ball without a body keeps the defaults: place (0, 0) and not alive.
                if (engine->getBallBody(i) == nullptr)
                    continue;
                // The ball is read in px and, outside quest play, put back at that same px value,
                // so this table goes on from the numbers the peer receives.
                const b2Vec2 p = engine->getBallPosPx(i);
                x[i] = p.x;
                y[i] = p.y;
                alive[i] = engine->getBallData(i)->onTable;
                // Quest play has no peer to agree with: the balls stay exactly where
                // they stopped, as on the stage tools' table that solved the stage.
                if (gameMode != MODE_QUEST)
                    engine->setBallPos(i, x[i], y[i]);
            }
            if (players.size() == 2) {
                // This is the state checkTurn has just entered, such as GST_AIM or GST_MATCH_OVER,
                // and no longer GST_SHOT.
                stateBeforeAck = state;
                enterState(GST_WAIT_ACK);
                ackReceived = false;
                ackWaitTime = 0.0f;
                if (gameMode == MODE_TWO_PLAYER) {
                    // No peer to wait for.
                    turnEndReceived = true;
                    ackReceived = true;
                    checkTurnEndAck(0.0f);
                } else {
                    // Polled every 0.01 s, so that ackWaitTime grows and a silent peer ends in the
                    // timeout.
                    schedule([this](float t) { checkTurnEndAck(t); }, ACK_INTERVAL, ACK_WATCH);
                }
            }
            // Sent after the wait is set up: turnEndAck accepts an answer in GST_WAIT_ACK alone,
            // with ackReceived still false.
            if (gameMode == MODE_ONLINE)
                sendMsg_TurnEnd(x, y, alive);
            recorder->shotSettled(*engine);
        } else if (turnIndex == 1) {
            if (gameMode == MODE_TWO_PLAYER) {
                // Nothing was waited for: resuming must not bring back a state
                // left over from an earlier turn.
                stateBeforeAck = state;
                turnEndReceived = true;
                ackReceived = true;
                checkTurnEndAck(0.0f);
            }
            // Online, the peer's result may come before or after this replay stops. Until it is
            // here, the state stays GST_SHOT and each frame ends without effect.
            if (turnEndReceived) {
                // The rules judge this device's own replay; the peer's table is taken over
                // afterwards.
                checkTurn();
                if (gameMode == MODE_ONLINE) {
                    measureDesync();
                    for (int i = 0; i < GameEngine::BALL_COUNT; ++i) {
                        BallData* data = engine->getBallData(i);
                        if (data == nullptr)
                            continue;
                        // If the two sides disagree about a ball being in play, the peer's flag
                        // and place both win. If both have it in play, just the place is taken; if
                        // both have it out, it stays where it is parked.
                        if (data->onTable != recvAlive[i]) {
                            data->onTable = recvAlive[i];
                            engine->setBallPos(i, recvBallX[i], recvBallY[i]);
                        } else if (data->onTable) {
                            engine->setBallPos(i, recvBallX[i], recvBallY[i]);
                        }
                    }
                }
                // Cleared for the next shot; turnEnd refuses a new result while the flag is set.
                turnEndReceived = false;
                recorder->shotSettled(*engine);
                if (gameMode == MODE_ONLINE)
                    sendMsg_TurnEnd_ACk();
            }
        }
        return;
    }
    // Banners, waits and results cost no turn time, because their states are not in this list.
    if (gameMode != MODE_QUEST && (state == GST_MOVE_BALL || state == GST_CHOOSE_POCKET || state == GST_AIM))
        checkGameTime(dt);
}

// Judges the stopped shot once, picks the text key that explains it and sets the next state. The
// later assignments to whyKey are meant to override the engine's general reason.
void GameManager::checkTurn()
{
    const int r = engine->checkTurnResult();
    recorder->shotEvaluated(r);
    whyKey = shotWhyKey(engine->lastReason);
    // A shot struck by the aim timer touches nothing: the time is the reason.
    if (aimTimedOut && engine->lastReason == REASON_NO_HIT)
        whyKey = "why_timeout";
    // Used up by this shot, so a later miss is not blamed on the clock.
    aimTimedOut = false;
    // In 9-ball only the 9 on a legal shot wins, early or last.
    if (gameKind == 1 && r == TURN_WIN)
        whyKey = "why_ninewin";
    nineBack = gameKind == 1 && r == TURN_FOUL_NINE;
    if (gameMode == MODE_QUEST) {
        // Without a scene there is no shot count to ask, and the stage simply goes on.
        const int shotsLeft = scene ? scene->questShotsLeft() : 1;
        const QuestShotOutcome outcome = scene ? questShotOutcome(r, shotsLeft, wrongPocket) : QUEST_SHOT_GOES_ON;
        // The same order as the quest rule: a covered pocket, the rule, the shots.
        if (wrongPocket)
            whyKey = "why_coveredpocket";
        else if (outcome == QUEST_STAGE_FAILED && r != QUEST_STAGE_FAILED)
            whyKey = "why_shotsout";
        if (outcome == QUEST_SHOT_GOES_ON)
            changeTurn(false, false);
        else
            endQuest(outcome == QUEST_STAGE_CLEARED);
        return;
    }
    if (scene)
        scene->removePocket();
    // No game is being played, so the turn and the state stay as they are.
    if (r == TURN_NO_GAME)
        return;
    if (turnEndsGame(r)) {
        gameOver = true;
        gameRunning = false;
        // localWon is from seat 0's view: a win by seat 0 or a loss by seat 1. If seat 1 loses its
        // own shot, it becomes true.
        localWon = (r == TURN_WIN && turnIndex == 0) || (r == TURN_LOSS && turnIndex == 1);
        enterState(GST_MATCH_OVER);
        // After seat 1's shot there is no acknowledgement to wait for, so the result is shown now.
        // After seat 0's shot checkTurnEndAck does this once the wait is over.
        if (turnIndex == 1) {
            announceState();
            gamePlayed = true;
            setResult(localWon);
        }
        return;
    }
    // A foul passes the turn with ball in hand, TURN_AGAIN keeps the shooter, and any result not
    // named here passes the turn without a foul.
    if (r == TURN_RERACK)
        resetGame();
    else if (r == TURN_FOUL || r == TURN_FOUL_NINE)
        changeTurn(true, true);
    else if (r == TURN_AGAIN)
        changeTurn(false, false);
    else
        changeTurn(true, false);
}

std::string GameManager::whyText(const char* lineBreak) const
{
    if (scene == nullptr)
        return "";
    // The key may be empty, and the nine's return can then be the whole text; the line break is
    // put in when both parts exist.
    std::string text = whyKey.empty() ? std::string() : scene->getString(whyKey.c_str());
    if (nineBack) {
        const std::string back = scene->getString("why_nineback");
        if (!back.empty())
            text += (text.empty() ? "" : lineBreak) + back;
    }
    return text;
}

std::string GameManager::turnName(int index) const
{
    if (gameMode == MODE_TWO_PLAYER) {
        // The same name as on the result screen, in the player's language.
        std::string name = scene ? scene->getString(index == 0 ? "player1" : "player2") : std::string();
        return name.empty() ? (index == 0 ? "Player 1" : "Player 2") : name;
    }
    // A negative index becomes a huge unsigned number, so this one comparison refuses both ends of
    // the range.
    if (static_cast<size_t>(index) >= players.size() || players[static_cast<size_t>(index)]->data == nullptr)
        return "";
    const PlayerDataInfo* info = players[static_cast<size_t>(index)]->data;
    return index == 0 ? info->realName : info->name;
}

// Tells whether the shooter must call a pocket first. turnIndex has to be the new shooter's
// already, because its rule state is read.
bool GameManager::onBlackForNewShooter() const
{
    if (gameKind != 0 || turnIndex < 0 || turnIndex > 1)
        return false;
    if (!engine->ruleStates[turnIndex].onFinalBall)
        return false;
    // An online peer calls its pocket on its own device, so this side goes straight to the aim.
    return gameMode != MODE_ONLINE || turnIndex == 0;
}

// Uses scene without a test, so the caller must have checked it; changeTurn does.
std::string GameManager::keptTurnText()
{
    const std::string name = turnName(turnIndex);
    std::string text;
    if (groupsJustSet && turnIndex >= 0 && turnIndex <= 1) {
        const TargetBallKind kind = engine->ruleStates[turnIndex].targetKind;
        const std::string group = scene->getString(kind == KIND_STRIPE ? "stripes" : "solids");
        std::string line = scene->getString("groupassigned");
        utils::ReplaceString(line, "{player}", name.c_str());
        utils::ReplaceString(line, "{group}", group.c_str());
        // If either text is missing, the group line is left out rather than shown half filled.
        if (!line.empty() && !group.empty())
            text = line + "\n";
    }
    // Cleared after one use, so the groups are announced once and not at each kept turn.
    groupsJustSet = false;
    std::string kept = scene->getString("turnkept");
    utils::ReplaceString(kept, "{player}", name.c_str());
    if (!kept.empty())
        text += kept + "\n";
    return text;
}

// The text comes by value because it is edited here: each "|" marks a line break.
void GameManager::showTurnToast(std::string text, bool show)
{
    if (!show || scene == nullptr)
        return;
    utils::ReplaceString(text, "|", "\n");
    scene->showToast(text);
}

void GameManager::aimCurrentCueAtTarget()
{
    if (GameCue* cue = getCurrentCue())
        cue->setAng(getTargetBall());
}

// next is expected to be GST_AIM or GST_CHOOSE_POCKET; any other value would be treated as a
// pocket choice.
void GameManager::enterAimOrPocketChoice(int32_t next)
{
    enterState(next);
    GamePlayer* shooter = getCurrentTurnPlayer();
    if (next == GST_AIM) {
        if (shooter)
            shooter->showCue();
    } else {
        if (scene)
            scene->showPocketChooser();
        if (shooter) {
            shooter->hideCue();
            shooter->showTargetBallInfo();
        }
    }
    aimCurrentCueAtTarget();
    resetGameTime(next == GST_AIM ? AIM_TIME : POCKET_TIME);
}

// The flags come in three pairs from checkTurn: (true, true) for a foul, (false, false) for a kept
// turn, (true, false) for a plain miss. The turn index is changed first, since the shooter, the
// pocket choice and the clock below all follow from it.
void GameManager::changeTurn(bool turnPasses, bool foul)
{
    // These start afresh for each turn, also when the same player keeps the table.
    coarseAim = true;
    pocketedThisTurn = 0;
    spinUsed = angleModeUsed = false;
    std::string text;
    bool announce = false;
    if (players.size() < 2) {
        setTurnIndex(0);
        if (turnPasses && scene)
            scene->playSound("TURN_CHANGE");
    } else if (turnPasses) {
        if (scene)
            scene->playSound("TURN_CHANGE");
        // Flips 0 to 1 and 1 to 0, which relies on turnIndex being one of the two.
        setTurnIndex(turnIndex ^ 1);
        text = turnName(turnIndex) + (scene ? scene->getString("turn") : std::string()) + "\n";
        announce = true;
    } else if (!foul && scene) {
        text = keptTurnText();
        announce = !text.empty();
    }
    GamePlayer* shooter = getCurrentTurnPlayer();
    const bool onBlack = onBlackForNewShooter();
    if (!foul) {
        if (onBlack) {
            if (scene)
                text += "|" + scene->getString("choicepocket");
            announce = true;
        }
        enterAimOrPocketChoice(onBlack ? GST_CHOOSE_POCKET : GST_AIM);
    } else {
        // After a foul the cue ball is placed first; confirmBallInHand reads this value later to
        // go on to the aim or the pocket choice.
        stateAfterBallInHand = onBlack ? GST_CHOOSE_POCKET : GST_AIM;
        enterState(GST_FOUL_SHOWN);
        if (scene) {
            announceState();
            const std::string why = whyText("|");
            if (!why.empty())
                text += "|" + why;
            text += "|" + scene->getString("freeball");
        }
        announce = true;
        if (shooter) {
            shooter->hideCue();
            shooter->showTargetBallInfo();
        }
        aimCurrentCueAtTarget();
        // An online peer moves the ball on its own device, so no marker or button is offered here;
        // ballPos brings the place.
        if (!(gameMode == MODE_ONLINE && turnIndex == 1)) {
            if (MatchBall* cueBall = getBall(0))
                cueBall->setMoveMarkerVisible(true);
            if (scene)
                scene->showFreeballButton();
        }
        resetGameTime(FOUL_TIME);
    }
    if (players.size() == 2)
        for (GamePlayer* player : players)
            if (!player->hasTurn())
                player->hideCue();
    showTurnToast(text, announce);
}

// The player's own check returns true while time is left, so the code past it runs when the clock
// has expired.
void GameManager::checkGameTime(float dt)
{
    // Online, no turn time runs before the peer's rack has arrived.
    if (gameMode == MODE_QUEST || (gameMode == MODE_ONLINE && !gameRunning))
        return;
    GamePlayer* player = getCurrentTurnPlayer();
    if (player == nullptr || player->checkGameTime(dt))
        return;
    // The peer's clock is shown here but decides nothing: its own device detects the end and sends
    // a message.
    if (gameMode == MODE_ONLINE && turnIndex != 0)
        return;
    if (state == GST_AIM)
        setTimeOver(TIMEOVER_AIM);
    else if (state == GST_CHOOSE_POCKET)
        setTimeOver(TIMEOVER_POCKET);
    else if (state == GST_MOVE_BALL)
        setTimeOver(TIMEOVER_BALL_IN_HAND);
}

void GameManager::initGameTime()
{
    for (GamePlayer* player : players)
        player->initGameTime();
}

// Acts on the player whose turn it is now, so a change of turn must come before it.
void GameManager::resetGameTime(float seconds)
{
    if (GamePlayer* player = getCurrentTurnPlayer())
        player->resetGameTime(seconds);
    if (scene)
        scene->checkTimer();
}

void GameManager::setTimeOver(TIMEOVERKIND kind)
{
    switch (kind) {
    case TIMEOVER_AIM: {
        // Sent for the local shooter alone, so replaying the peer's timeout sends nothing back.
        if (gameMode == MODE_ONLINE && turnIndex == 0)
            sendMsg_TimeOver();
        aimTimedOut = true;
        GameCue* cue = getCurrentCue();
        const float side = cue ? cue->spinX * GameEngine::SPIN_TO_TIP : 0.0f;
        const float vert = cue ? cue->spinY * GameEngine::SPIN_TO_TIP : 0.0f;
        // A shot with no force but with the chosen spin. It ends through the normal GST_SHOT path,
        // and checkTurn then judges it like any other shot.
        engine->applyForce(0, 0.0f, 0.0f, side, vert);
        enterState(GST_SHOT);
        if (GamePlayer* shooter = getCurrentTurnPlayer())
            shooter->hideCue();
        // Cleared after side and vert have been read from it, so the next shot starts without
        // spin.
        if (cue)
            cue->spinX = cue->spinY = 0.0f;
        break;
    }
    case TIMEOVER_BALL_IN_HAND:
        if (scene)
            confirmBallInHand();
        break;
    case TIMEOVER_POCKET:
        // A player who has not chosen gets pocket 0, stored in the rule state and sent to an
        // online peer just as callPocket does with a chosen one.
        if (turnIndex >= 0 && turnIndex <= 1)
            engine->ruleStates[turnIndex].calledPocket = 0;
        if (gameMode == MODE_ONLINE)
            sendMsg_TargetHole(0);
        if (scene) {
            endPocketChoice();
            scene->showToast(scene->getString("why_pocketchosen"));
        }
        break;
    }
}

void GameManager::stopAckWatch()
{
    if (isScheduled(ACK_WATCH))
        unschedule(ACK_WATCH);
}

void GameManager::stopRetryWatch()
{
    if (isScheduled(RETRY_WATCH))
        unschedule(RETRY_WATCH);
}

bool GameManager::isAckWatchRunning() const
{
    return isScheduled(ACK_WATCH);
}

bool GameManager::isRetryWatchRunning() const
{
    return isScheduled(RETRY_WATCH);
}

// Run by the watch with the time passed, or called with 0 when the answer is already known. An
// answer wins over the timeout, even if both fall in the same call.
void GameManager::checkTurnEndAck(float dt)
{
    if (ackReceived) {
        // Restored before the test below, which needs the state checkTurn chose.
        enterState(stateBeforeAck);
        stopAckWatch();
        if (state == GST_MATCH_OVER) {
            announceState();
            gamePlayed = true;
            setResult(localWon);
        }
        return;
    }
    ackWaitTime += dt;
    // Time is added per call and compared with ACK_TIMEOUT. The watch is stopped before the scene
    // is told to leave, so the error comes up once.
    if (ackWaitTime >= ACK_TIMEOUT) {
        if (scene)
            scene->showToast("WAIT TIME ERROR!!!");
        ackWaitTime = 0.0f;
        stopAckWatch();
        if (scene)
            scene->onErrorEndClicked();
    }
}

// The argument is not used: callers set localWon themselves, and this resets the players' clocks.
void GameManager::setResult(bool)
{
    initGameTime();
}

// Whichever side agrees second starts the new game: here if the peer was first, in setOppRetry if
// this player was.
void GameManager::setMyRetry(bool b)
{
    if (!myRetry && b && scene)
        scene->showToast("Wait for other players.");
    myRetry = b;
    if (gameOver && b && oppRetry)
        initGame();
}

void GameManager::setOppRetry(bool b)
{
    oppRetry = b;
    // The peer's wish can arrive before the game is over on this device, so a watch checks every
    // 0.1 s until it is over and both have agreed.
    if (!gameOver && b)
        schedule([this](float t) { setOppRetryCheckTimer(t); }, RETRY_INTERVAL, RETRY_WATCH);
    else if (gameOver && b && myRetry)
        initGame();
}

void GameManager::setOppRetryCheckTimer(float)
{
    if (gameOver && myRetry && oppRetry) {
        stopRetryWatch();
        initGame();
    }
}

void GameManager::setMyGiveup()
{
    whyKey.clear(); // no shot decided it
    stopGame();
    // Set before the two retry flags are cleared; with false, neither setter starts a game or a
    // watch, and an earlier wish to retry cannot carry over.
    gameOver = true;
    localWon = false;
    gameRunning = false;
    setMyRetry(false);
    setOppRetry(false);
    enterState(GST_MATCH_OVER);
    announceState();
    gamePlayed = true;
    setResult(false);
}

// Called with true it ends the game as a win for the local player; with false it just clears the
// mark and the reason.
void GameManager::setGiveup(bool b)
{
    whyKey.clear(); // no shot decided it
    oppGaveUp = b;
    if (!b)
        return;
    stopGame();
    gameOver = true;
    gameRunning = false;
    localWon = true;
    setMyRetry(false);
    setOppRetry(false);
    enterState(GST_MATCH_OVER);
    announceState();
    gamePlayed = true;
    setResult(true);
}

void GameManager::setPause()
{
    // A second pause must not overwrite the state to come back to.
    if (state == GST_PAUSED)
        return;
    pause();
    // Saved before enterState replaces it; setResume returns to exactly this state.
    stateBeforePause = state;
    enterState(GST_PAUSED);
}

void GameManager::setResume()
{
    if (state != GST_PAUSED)
        return;
    resume();
    enterState(stateBeforePause);
}

// Tells the peer but does not pause this device; setPause does that separately.
void GameManager::checkAndSendPause()
{
    if (gameMode == MODE_ONLINE)
        sendMsg_Pause();
}

void GameManager::checkAndSendResume()
{
    if (scene)
        scene->stopPauseWatch();
    if (gameMode == MODE_ONLINE)
        sendMsg_Resume();
}

// --- Table events -------------------------------------------------------

void GameManager::OnFirstBallCollide(int ball, float x, float y, float z)
{
    if (scene)
        scene->OnFirstBallCollide(ball, x, y, z);
}

void GameManager::onBlockBodyCollide(b2Body* body)
{
    if (scene)
        scene->questBlockCollide(body);
}

void GameManager::OnDestroyPenaltyBody(b2Body* body, bool byHit)
{
    if (scene)
        scene->questDestroyPenaltyBody(body, byHit);
}

void GameManager::StepEnd(float dt)
{
    for (MatchBall* ball : balls)
        ball->step(dt);
}

void GameManager::Turn_Run_start()
{
    recorder->shotStarted(*engine);
    // Switches the input off but leaves spinUsed set, so Hole_EventEnd can still report that spin
    // was used.
    setSpinInput(false);
}

void GameManager::Hole_TurnEvent(int pocket, int number)
{
    MatchBall* ball = getBall(number);
    if (ball == nullptr)
        return;
    if (gameMode == MODE_QUEST && scene)
        scene->questHoleCheck(pocket, number);
    engine::Node* node = ball->getBallNode();
    // Held while the node changes parents, because removal could drop its last reference; the
    // release below gives this hold back. The false argument keeps its running actions.
    node->retain();
    if (node->getParent())
        node->removeFromParentAndCleanup(false);
    if (tablePicture)
        tablePicture->addChild(node);
    node->release();
    if (ball->getShadow()->getParent())
        ball->getShadow()->removeFromParentAndCleanup(false);
    if (scene) {
        scene->playSound("HOLE_IN");
        scene->checkDieballInfo();
        scene->Hole_TurnEvent(pocket, number);
    }
    pocketedThisTurn += 1;
}

void GameManager::Hole_Event(int pocket, int number, bool respotted)
{
    MatchBall* ball = getBall(number);
    if (ball == nullptr)
        return;
    // Undoes the move to the table picture that Hole_TurnEvent made for a ball that comes back
    // into play.
    if (respotted)
        moveBallToLayers(ball);
    ball->resetState();
    if (scene)
        scene->checkDieballInfo();
}

// Counts are saved for the local player's online shots. A shot that pockets nothing is still saved
// if spin or angle mode was used: k is 0 and a flag is true.
void GameManager::Hole_EventEnd()
{
    if (gameMode != MODE_ONLINE || turnIndex != 0 || scene == nullptr)
        return;
    const int k = pocketedThisTurn;
    if (k > 0 || spinUsed || angleModeUsed)
        scene->savePocketCounts(k, spinUsed, angleModeUsed);
}

void GameManager::OnTargetBallDetermined(TargetBallKind current, TargetBallKind other)
{
    if (scene == nullptr)
        return;
    // Read and cleared by keptTurnText when the shooter keeps the turn. Playing alone sets it to
    // false, as there is no group to announce.
    groupsJustSet = current != KIND_NONE && players.size() == 2;
    if (players.size() < 2)
        scene->setTargetBall(current, -1);
    else if (turnIndex == 0)
        scene->setTargetBall(current, other);
    else
        scene->setTargetBall(other, current);
}
