/*
 * Moves the match on when the shooter finishes placing the cue ball or calling a pocket, and when
 * a quest shot has been judged. Each step writes the manager's state, then brings the cue, target
 * markers and turn clock into line with it.
 */
#include "match/MatchHost.h"

#include "match/GameCue.h"
#include "match/GameManager.h"
#include "match/GamePlayer.h"
#include "match/MatchBall.h"

#include "physics/GameEngine.h"

void MatchHost::showSpinControl(bool show)
{
    if (manager == nullptr)
        return;
    manager->inputMode = show ? 1 : 0;
    // Hiding the control leaves spinUsed set, so one opening is remembered.
    if (show)
        manager->spinUsed = true;
}

void MatchHost::OnClick_Freeball_OKkEnd()
{
    if (manager == nullptr)
        return;
    if (MatchBall* cueBall = manager->getBall(0))
        cueBall->setMoveMarkerVisible(false);
    const int next = manager->stateAfterBallInHand;
    // Any other follow-up state leaves the match state and clock untouched, though the move marker
    // is already hidden.
    if (next != GST_AIM && next != GST_CHOOSE_POCKET)
        return;
    GameEngine* table = manager->getEngine();
    if (manager->gameMode == MODE_ONLINE)
        manager->sendMsg_BallPos(0, table->getBallPosX(0) * GameEngine::PX_PER_METRE,
                                 table->getBallPosY(0) * GameEngine::PX_PER_METRE);
    GamePlayer* player = manager->getCurrentTurnPlayer();
    manager->state = next;
    float seconds = GameManager::AIM_TIME;
    if (next == GST_AIM)
    {
        if (player)
            player->showCue();
    }
    else
    {
        showPocketChooser();
        if (player)
        {
            player->hideCue();
            // Must follow hideCue, which also shrinks the target markers.
            player->showTargetBallInfo();
        }
        seconds = GameManager::POCKET_TIME;
    }
    if (GameCue* cue = manager->getCurrentCue())
        cue->setAng(manager->getTargetBall());
    manager->resetGameTime(seconds);
}

void MatchHost::pocketTouchEnd()
{
    if (manager == nullptr)
        return;
    manager->state = GST_AIM;
    if (GamePlayer* player = manager->getCurrentTurnPlayer())
        player->showCue();
    if (GameCue* cue = manager->getCurrentCue())
        cue->setAng(manager->getTargetBall());
    // Aiming gets its full time, however long the pocket choice took.
    manager->resetGameTime(GameManager::AIM_TIME);
}

void MatchHost::questCheckTurn(int result)
{
    if (manager == nullptr)
        return;
    if (result == 10 || result == 20)
    {
        manager->state = GST_QUEST_OVER;
        // The state is set first so that this check runs with GST_QUEST_OVER in place.
        checkGameSt();
        return;
    }
    manager->changeTurn(false, false);
}
