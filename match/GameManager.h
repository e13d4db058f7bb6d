// Runs one match on the play scene: owns the table engine, the sixteen ball
// nodes and one or two players with their cues, owns the match state (the
// only writer; the scene reads it, is told of it through
// MatchHost::onStateEntered and reports what the player or a timer did through
// the operations below), racks the balls, hands the turn over, runs the turn
// timers and turns touches into shots. Points are table pixels unless said
// otherwise. Main thread only.
#pragma once

#include "match/GameSt.h"

#include "engine/Node.h"
#include "physics/GameEngineListener.h"

#include <box2d/b2_math.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Json {
class Value;
}
class GameCue;
class GameEngine;
class GamePlayer;
class MatchBall;
class MatchHost;
class MatchRecorder;
class PlayerDataInfo;

class GameManager : public engine::Node, public GameEngineListener
{
    friend class MatchTestAccess;
    friend struct PeerReceivers;

public:
    static constexpr float AIM_TIME = 40.0f;       // s
    static constexpr float FOUL_TIME = 12.0f;      // s
    static constexpr float POCKET_TIME = 10.0f;    // s
    static constexpr float ACK_TIMEOUT = 60.0f;    // s
    static constexpr float SPIN_RADIUS = 56.0f;    // spin-control px
    static constexpr float SPIN_DEAD_ZONE = 11.0f; // spin-control px

    // Takes the layers from the scene (not owned; it must outlive the manager),
    // creates the engine and runs the set-up step. One reference for the caller.
    GameManager(MatchHost* scene, int gameMode, int gameKind);

    // --- Set-up (racks, players) ---
    void readyWaitGame();
    void initGame();
    void startGame() { initGame(); }
    void setGame();
    void resetGame();
    void initGameBall();
    void setFirstTurn();
    void setBall(int index);
    void init_ball();
    void addOppUser(bool roomOwner);
    void removeOppUser();
    bool getOppUserIn() const;
    bool getIsRoomOwner() const;
    GamePlayer* getMyPlayer() const;
    GamePlayer* getOppPlayer() const;
    GamePlayer* getCurrentTurnPlayer() const;
    // The cue of the player who has the turn, or null.
    GameCue* getCurrentCue() const;
    MatchBall* getBall(int number) const;
    MatchBall* getTargetBall() const;
    void setTurnIndex(int index);
    bool addPenaltyBoxBody(int hits, float x, float y, float width, float height);
    bool addPenaltyCircleBody(int hits, float x, float y, float radius);
    void removeAllPenaltyBody();
    void stopGame();
    // Table px of parking place n (1-15); (0, 0) otherwise.
    static b2Vec2 getParkingPos(int ball);
    // Table px of ball n (1-9) in the 9-ball diamond; (0, 0) otherwise.
    static b2Vec2 getNineBallRackPos(int ball);

    // --- Turn flow ---
    // The per-frame turn engine.
    void update(float dt) override;
    void checkTurn();
    void changeTurn(bool turnPasses, bool foul);
    void checkGameTime(float dt);
    void initGameTime();
    void resetGameTime(float seconds);
    void setTimeOver(TIMEOVERKIND kind);
    void checkTurnEndAck(float dt);
    void setResult(bool won);
    void setMyRetry(bool b);
    void setOppRetry(bool b);
    void setOppRetryCheckTimer(float dt);
    void setMyGiveup();
    void setGiveup(bool b);
    void setPause();
    void setResume();
    void pauseTimeChkCB(float dt) {}
    void checkAndSendPause();
    void checkAndSendResume();

    // --- Listener operations ---
    virtual void OnBallDie(int ball) override {}
    virtual void OnFirstBallCollide(int ball, float x, float y, float z) override;
    virtual void onBlockBodyCollide(b2Body* body) override;
    virtual void OnDestroyPenaltyBody(b2Body* body, bool byHit) override;
    virtual void Step(float dt) override {}
    virtual void StepEnd(float dt) override;
    virtual void BeginContact(b2Contact* contact) override {}
    virtual void EndContact(b2Contact* contact) override {}
    virtual void Turn_Run_start() override;
    virtual void Turn_Run_end() override {}
    virtual void Hole_TurnEvent(int pocket, int ball) override;
    virtual void Hole_Event(int pocket, int ball, bool respotted) override;
    virtual void Hole_EventEnd() override;
    virtual void OnTargetBallDetermined(TargetBallKind current, TargetBallKind other) override;

    // --- What the scene reports (the player or a timer did it) ---
    // The start banner went up: GST_READY becomes GST_START_SHOWN.
    void startBannerShown();
    // A banner's time is over: the start banner leads to GST_AIM, the foul
    // banner to GST_MOVE_BALL; other states stay.
    void bannerFinished();
    // The result is on screen: GST_MATCH_OVER or GST_QUEST_OVER becomes GST_RESULT.
    void resultShown();
    // The match is decided without a shot (a tool or a test): GST_MATCH_OVER, told to the scene.
    void declareResult(bool localWin);
    // Online, the room is gone (the opponent left it, or this side lost it):
    // a turn end waiting for its acknowledgement counts as acknowledged, so a
    // game that shot decided shows and records its result as usual.
    void roomEnded();
    // Online, the opponent left the room: roomEnded, then a game still
    // running stops where it is, won by the local player, in GST_RESULT with
    // no timer running. True only in that last case: the scene shows and
    // credits that win.
    bool oppLeft();
    // The quest stage is over (cleared or failed): the scene's quest record is
    // told first, then GST_QUEST_OVER is entered and told.
    void endQuest(bool cleared);
    // The placed cue ball is confirmed (button or ball-in-hand time out):
    // online its place is sent, then aiming or the pocket choice follows.
    void confirmBallInHand();
    // The pocket choice is over with the current player's called pocket: back to aiming.
    void endPocketChoice();
    // Spin input on or off (the scene shows or hides its panel); on marks the spin used.
    void setSpinInput(bool on);
    // The spin panel's button, a lifted spin drag or the cue ball's touch: spin input flips.
    void toggleSpinInput();
    // Which touches the match takes now.
    enum class TouchTarget
    {
        TABLE, // the table: aim, spin or ball-in-hand drags
        CUE,   // the cue's power drag
        BALL,  // a ball node
    };
    bool acceptsTouch(TouchTarget target) const;
    // Ball in hand: puts the cue ball at (x, y) table px when the place is
    // allowed, as a drag does; false (the ball stays) otherwise.
    bool placeCueBall(float x, float y);
    // Whether the cue ball may be put at (x, y) table px by hand: inside the
    // play area and on no other ball. The placing device and its peer both ask.
    bool cueBallMayStand(float x, float y) const;
    // Whether (x, y) table px is the place `at`, also after the px went through
    // the other table's metres: within a hundredth of a px.
    static bool samePlace(const b2Vec2& at, float x, float y);
    // The pocket choice: the current player calls pocket 0-5 (online it is
    // sent), then aiming follows. Ignored outside the choice.
    void callPocket(int pocket);

    // --- Seats the computer plays ---
    // On: the seat's turns are the computer's, and this screen's touches do
    // not reach them (the computer uses the operations above).
    void setComputerSeat(int seat, bool on);
    bool isComputerSeat(int seat) const;
    // The player on turn is the computer.
    bool isComputerTurn() const;

    // --- Shot input (points in the play scene's node space) ---
    virtual bool MouseDown(const b2Vec2& pt);
    void MouseMove(const b2Vec2& pt);
    virtual void MouseUp(const b2Vec2& pt);
    void setPower(int power);
    void setPowerMsg(int power);
    void setSpin(float x, float y);
    void setSpinMsg(float x, float y);
    void setCueRotate(float dx, float dy, float angle);
    void setCueAngReverse(float x, float y);
    void setMoveBall(bool on);
    // The remote player of an online match has the turn.
    bool isRemoteTurn() const;

    // --- Cue and guide line ---
    // Guide search for the current cue; writes the ghost point (table px).
    void setCueTargetBall(b2Vec2& ghost);
    // Shows only the aiming line of the current player while aiming.
    void draw(engine::RenderBackend& backend, const engine::AffineTransform& nodeToWorld) override;
    // Draws no children of its own.
    void visit(engine::RenderBackend& backend, const engine::AffineTransform& parentToWorld) override {}

    // --- Online sending: each builds its message and hands the text to the
    // scene (MatchHost::sendPeerMessage); never reached in the other modes.
    // Positions in table px, spin in spin-control px. ---
    virtual void sendMsg_initGame(int unused, float x, float y);
    virtual void sendMsg_BallPos(int index, float x, float y);
    virtual void sendMsg_Control(float cueX, float cueY, float cueAng, float spinX, float spinY, int power);
    // Every ball's position and on-table flag, 16 of each.
    virtual void sendMsg_TurnEnd(float* x16, float* y16, bool* alive16);
    virtual void sendMsg_TurnEnd_ACk();
    virtual void sendMsg_TargetHole(int pocket);
    virtual void sendMsg_TimeOver();
    virtual void sendMsg_Pause();
    virtual void sendMsg_Resume();
    virtual void sendMsg_Giveup();
    virtual void sendMsg_Retry();

    // --- Online receiving ---
    // The message's command is one of the match's ("msg_main_...").
    static bool isMatchMessage(const Json::Value& message);
    // Applies one match message of the peer. It is checked whole first: a field
    // missing or of the wrong type, a position that is not finite or off the
    // table, a ball, pocket or power out of range, or a message that does not
    // fit the match's state (not the peer's turn, ...) drops it with one log
    // line and leaves the match as it was. True when it was applied.
    bool receivePeerMessage(const Json::Value& message);
    // The peer's shots whose final table differed from this table's own
    // simulation (any position or on-table flag), and how many were compared.
    int32_t getDesyncShotCount() const { return desyncShots; }
    int32_t getAdoptedShotCount() const { return adoptedShots; }
    // The largest position difference of the last adopted shot, table px.
    double getLastShotDesync() const { return lastShotDesync; }

    GameEngine* getEngine() const { return engine; }
    MatchHost* getScene() const { return scene; }
    const std::vector<GamePlayer*>& getPlayers() const { return players; }
    engine::Node* getCueLayer() const { return cueLayer; }
    engine::Node* getBallLayer() const { return ballLayer; }
    engine::Node* getShadowLayer() const { return shadowLayer; }
    engine::Node* getTablePicture() const { return tablePicture; }
    // The play scene hands its table picture over after construction (not owned).
    void setTablePicture(engine::Node* picture) { tablePicture = picture; }
    // The record of the game being played (saved once the scene sets its folder).
    MatchRecorder& getRecorder() const { return *recorder; }
    bool isAckWatchRunning() const;
    bool isRetryWatchRunning() const;

    int32_t pocketedThisTurn = 0;
    // The groups were set by the shot being judged; told once, when the shooter stays on.
    bool groupsJustSet = false;
    bool spinUsed = false;
    bool angleModeUsed = false;
    int32_t gameMode = MODE_TWO_PLAYER;
    int32_t gameKind = 0;
    int32_t firstTurn = 0;
    int32_t aimBallIndex = 9;
    int32_t turnIndex = 0;
    bool gamePlayed = false;
    bool localWon = false;
    bool gameRunning = false;
    bool gameOver = false;
    bool turnEndReceived = false;
    bool oppGaveUp = false;
    bool myRetry = false;
    bool oppRetry = false;

protected:
    bool computerSeats[2] = {false, false};

    ~GameManager() override;

    void setUp();
    void returnRailBalls();
    // The cue of the player on turn aimed at `aimTarget`, balls and blocks laid
    // out afresh, turn time reset: the common part of a start and a restart.
    void layOutRack(MatchBall* aimTarget);
    void moveBallToLayers(MatchBall* ball);
    void strike(int power, bool send);
    void aimCurrentCueAtTarget();
    void showTurnToast(std::string text, bool show);
    std::string turnName(int index) const;
    bool onBlackForNewShooter() const;
    // The toast lines of a shooter who stays at the table: the group just set, if any, then
    // the turn kept.
    std::string keptTurnText();
    void stopAckWatch();
    void stopRetryWatch();
    // Hands one message to the scene for the peer.
    void sendToPeer(const Json::Value& message);
    // Compares this table with the peer's turn-end positions before they are
    // adopted: logs the largest difference and counts a shot that differs.
    void measureDesync();
    // The one writer of the match state.
    void enterState(int32_t next) { m_state = next; }
    // Tells the scene of the state just entered.
    void announceState();
    // Aiming (cue shown) or the 8-ball's pocket choice (chooser up, cue hidden):
    // the cue aimed at the target ball and the step's time started.
    void enterAimOrPocketChoice(int32_t next);

    engine::Node* cueLayer = nullptr;
    engine::Node* shadowLayer = nullptr;
    engine::Node* ballLayer = nullptr;
    engine::Node* tablePicture = nullptr;
    MatchHost* scene = nullptr;

public:
    float cueStartX = 0.0f, cueStartY = 0.0f;

protected:
    GameEngine* engine = nullptr;
    std::vector<GamePlayer*> players;
    std::vector<MatchBall*> balls;
    std::unique_ptr<MatchRecorder> recorder;

public:
    float recvBallX[16] = {};
    float recvBallY[16] = {};
    bool recvAlive[16] = {};
    bool coarseAim = true;
    b2Vec2 touchDown{0.0f, 0.0f};
    b2Vec2 touchDrag{0.0f, 0.0f};
    b2Vec2 touchUp{0.0f, 0.0f};

private:
    int32_t m_state = GST_NONE;

public:
    // The match state (GameSt), read-only outside the manager.
    const int32_t& state = m_state;
    int32_t inputMode = 0; // 0 aim, 1 spin
    int32_t stateBeforeAck = GST_NONE;
    bool ackReceived = false;
    float ackWaitTime = 0.0f; // s
    int32_t stateAfterBallInHand = 0;
    int32_t stateBeforePause = GST_NONE;
    bool wrongPocket = false;
    // The string key saying why the last shot was a foul or ended the match or
    // the stage ("why_cuepotted", ...); empty when nothing went wrong.
    std::string whyKey;
    // 9-ball: the last shot was a foul that pocketed the 9, which stands on
    // its spot again (said after the reason).
    bool nineBack = false;
    // The reason in the scene's language, with the 9's return after it on a
    // line of its own (lineBreak between them); empty when there is nothing to say.
    std::string whyText(const char* lineBreak) const;
    // The aim time ran out and the shot was struck for the player.
    bool aimTimedOut = false;

private:
    // Where the cue ball lay when the ball in hand began (table px; NaN when
    // no ball in hand has begun since the last confirmation).
    b2Vec2 ballInHandRest{NAN, NAN};
    int32_t adoptedShots = 0;
    int32_t desyncShots = 0;
    double lastShotDesync = 0.0; // table px
};
