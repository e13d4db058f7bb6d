// What the match manager needs from the scene that hosts it (the play scene),
// and through it from the application manager and the host layer: layers,
// services and notifications. None of them changes the match; the scene acts
// on the match only through the manager's operations, with its own pointer
// to the manager. Every operation has a harmless default so a thin scene
// (tests, tools) overrides only what it watches. Main thread only.
#pragma once

#include <string>

namespace engine {
class Node;
}
class GameManager;
class MatchBall;
class PlayerDataInfo;
class QuestData;
class b2Body;

class MatchHost
{
public:
    virtual ~MatchHost() = default;

    // --- Layers (not owned; null is allowed and leaves pictures unplaced) ---
    virtual engine::Node* getCueLayer() { return nullptr; }
    virtual engine::Node* getShadowLayer() { return nullptr; }
    virtual engine::Node* getBallLayer() { return nullptr; }

    // --- Services ---
    // Plays a sound effect by key (the host honours the sound setting).
    virtual void playSound(const char* key) {}
    // Text of the string table for key; "" when missing.
    virtual std::string getString(const char* key) { return ""; }
    // Shows a toast; "\n" breaks lines.
    virtual void showToast(const std::string& text) {}
    // The local and the opponent's records (not owned; may be null).
    virtual PlayerDataInfo* getMyPlayerData() { return nullptr; }
    virtual PlayerDataInfo* getOppPlayerData() { return nullptr; }
    // Online: this device breaks first in the match.
    virtual bool isFirstBreak() { return true; }
    // Online: one message's JSON text for the peer (the scene sends it through
    // the game service; the default drops it).
    virtual void sendPeerMessage(const std::string& text) {}
    // A ball node for ball number `index`; null lets the manager make a plain one.
    // The manager takes ownership (one reference).
    virtual MatchBall* createBall(GameManager& manager, int index) { return nullptr; }

    // --- The manager ---
    // Told when the manager is built and when it is destroyed (the host keeps its own pointer).
    virtual void attachManager(GameManager* manager) {}
    virtual void detachManager(GameManager* manager) {}

    // --- Notifications ---
    // The match state just entered, when the scene has something to show for
    // it: the start banner (GST_READY), the foul banner (GST_FOUL_SHOWN), the
    // results (GST_MATCH_OVER, GST_QUEST_OVER).
    virtual void onStateEntered(int state) {}
    // Refresh of the turn-time display and warnings.
    virtual void checkTimer() {}
    virtual void showPocketChooser() {}
    virtual void removePocket() {}
    virtual void showFreeballButton() {}
    virtual void hideFreeballButton() {}
    // The pocket choice ended with `pocket` called: hide the chooser, mark the pocket.
    virtual void pocketChoiceEnded(int pocket) {}
    virtual void checkDieballInfo() {}
    virtual void resetDieballInfo() {}
    // Group display as (player 0's kind, player 1's kind); -1 none.
    virtual void setTargetBall(int player0Kind, int player1Kind) {}
    // Spin input went on or off: show or hide the spin panel.
    virtual void spinInputChanged(bool on) {}
    virtual void Hole_TurnEvent(int pocket, int ball) {}
    virtual void OnFirstBallCollide(int ball, float x, float y, float z) {}
    // The error exit (back to the title scene).
    virtual void onErrorEndClicked() {}
    // Online: play resumes, so the watch on a long pause stops.
    virtual void stopPauseWatch() {}
    // The power the cue drag sets, 0-100 (0: nothing pulled, the handle rests);
    // the scene places its power handle from it.
    virtual void aimPowerChanged(float power) {}
    // Spin point in the spin control's space.
    virtual void setSpinPoint(float x, float y) {}
    // Online, after the local player's turn: adds to the saved pocketed-ball
    // count, and to the spin and angle counts when those controls were used;
    // saves and reports the progress achievements.
    virtual void savePocketCounts(int pocketed, bool spinUsed, bool angleModeUsed) {}
    // The scene takes touches.
    virtual bool isTouchEnabled() { return true; }

    // --- Quest hooks (quest mode only) ---
    // Lays out the stage's balls.
    virtual void questInitBalls() {}
    // Adds the stage's blocks.
    virtual void questAddBlocks() {}
    // Shots the stage has left (the quest shot rule ends a stage whose shots are used up).
    virtual int questShotsLeft() { return 1; }
    // The stage ends, cleared or failed: the scene's quest record and displays
    // follow (the manager then enters GST_QUEST_OVER).
    virtual void questEnded(bool cleared) {}
    // Covered-pocket check when ball falls into pocket.
    virtual void questHoleCheck(int pocket, int ball) {}
    // A shot used one of the stage's shots.
    virtual void questShotStruck() {}
    // A block's body was created: the quest code adds its picture and record
    // (width and height in table px; a circle has width = height = its diameter).
    virtual void questBlockAdded(b2Body* body, int hits, float width, float height, bool circle) {}
    virtual void questDestroyPenaltyBody(b2Body* body, bool byHit) {}
    virtual void questBlockCollide(b2Body* body) {}
    // The stage being played and its number, for the match record.
    virtual const QuestData* questStage() { return nullptr; }
    virtual int questStageIndex() { return -1; }
};
