// The in-game scene for every mode: the table, the HUD (power gauge, spin
// panel, aim precision, pocket choice, ball placed, turn timers, pocketed-ball
// rows), the banners and result screens, pausing and leaving. Owns the match
// manager and the pause layer. Coordinates are scene coordinates, which are
// table px. Main thread only.
#pragma once

#include "scenes/EffectKind.h"
#include "scenes/EffectScreen.h"
#include "scenes/MatchSetup.h"
#include "scenes/PowerGauge.h"
#include "scenes/SpinPanel.h"

#include "ui/ClickEvent.h"
#include "ui/VxLayer.h"

#include "app/MatchChoice.h"
#include "app/VxPlayGameListener.h"
#include "match/GameSt.h"
#include "match/MatchHost.h"
#include "match/PingWatch.h"

#include "quest/QuestData.h"
#include "replay/MatchReplay.h"

#include "engine/Sprite.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Json {
class Value;
}
namespace engine {
class Label;
class Node;
class Scene;
class Sprite;
class Touch;
} // namespace engine

class ComputerPlayer;
class FirstBallSign;
class FirstHints;
class PauseLayer;
class PopLayer;
class ReplayTable;
class ProgressTimerProc;
class TiledSprite;
class TouchSprite;
class b2Body;

class PlayScene : public VxLayer, public VxPlayGameListener, public MatchHost
{
public:
    // Class-wide settings, the stored MatchSetup: set by setUp before the
    // scene is created (the quest flow moves m_stageidx on).
    static int32_t m_gamemode; // MODE_QUEST, MODE_TWO_PLAYER or MODE_ONLINE
    static int32_t m_gamekind; // 0 8-ball, 1 9-ball
    static int32_t m_stageidx; // quest: 0-based stage index
    // MODE_TWO_PLAYER: who plays player 1 (MatchOpponent: a friend on this
    // device, or the computer at a level).
    static int32_t m_opponent;
    // The computer's search ends within the frame it starts in, so a run on
    // the fixed 1/60 s clock repeats on any machine (the program's --fixed-step).
    static bool m_computerWaits;
    // The folder of match records under the data folder.
    static constexpr const char* RECORD_FOLDER = "replays";

    // Layers of the node tree, in drawing order.
    enum LayerIndex : int
    {
        LAYER_BACKGROUND = 0,
        LAYER_POCKET_CHOICE,
        LAYER_POCKET_COVERS,
        LAYER_SHADOWS,
        LAYER_BALLS,
        LAYER_CUE,
        LAYER_SPIN,
        LAYER_BANNER,
        LAYER_GAME_OVER,
        LAYER_STAGE_CLEAR,
        LAYER_PLAYER_RESULT,
        LAYER_COUNT
    };

    static constexpr float BANNER_TIME = 1.8f;       // s
    static constexpr float WARN_FRACTION = 0.3f;     // turn time left that starts the warning
    static constexpr float TIMER_BAR_WIDTH = 216.0f; // px
    // z-orders in the scene: the table layers, the HUD buttons, then the
    // banner and result layers, so that a result button is never under the HUD.
    static constexpr int Z_TABLE_LAYERS = 0;
    static constexpr int Z_HUD = 1;
    static constexpr int Z_EFFECT_LAYERS = 2;

    // A scene holding a new play scene, registered as the main layer; null on failure.
    static engine::Scene* scene();
    // The way into a match: the setup goes into the class-wide settings
    // above, then the scene is built as scene() builds it.
    static engine::Scene* scene(const MatchSetup& setup);
    // Only the first half: the class-wide settings take the setup.
    static void setUp(const MatchSetup& setup);
    static PlayScene* create();
    bool init() override;

    // --- HUD (button callbacks: sender, touch, phase, tag, inside) ---
    bool onClick_Shot(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
    // The power handle logic with the point in the gauge's space and x in the scene.
    bool powerTouch(const engine::Vec2& gaugePoint, float sceneX, tagCLICK_EVENT_ID phase, bool inside);
    void showSpinControl(bool show);
    void spinInputChanged(bool on) override;
    void OnClick_SpinEnd();
    bool OnClick_SpinChange(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
    bool OnClick_AngChange(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
    void addPocket(int pocket);
    // Centre of pocket 0-5 in table px; (0, 0) for any other number.
    static engine::Vec2 pocketCentre(int pocket);
    void removePocket() override;
    bool onClick_pocket(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
    void pocketTouchEnd();
    void pocketChoiceEnded(int pocket) override;
    void showPocketChooser() override;
    void OnClick_Freeball_OKkEnd();
    bool onClick_freeballend(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
    void showFreeballButton() override;
    void hideFreeballButton() override;
    void checkTimer() override;
    void timewarnMyCB(float dt);
    void timewarnOppCB(float dt);
    void resetDieballInfo() override;
    void checkDieballInfo() override;
    void setTargetBall(int player0Kind, int player1Kind) override;
    void Hole_TurnEvent(int pocket, int ball) override;
    // Stores the first ball on the guide line and |offset| on the current cue.
    void changeCueLineTarget(int ball, float offset);
    void removeObject(engine::Node* node);
    void aimPowerChanged(float power) override;
    void setSpinPoint(float x, float y) override;

    // --- Watch again (the last shot shown on a table of its own) ---
    bool OnClick_WatchAgain(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
    // The balls have stopped, a shot was played and (online) no turn timer runs.
    bool canWatchAgain() const;
    // Pauses the match and shows its last shot at pace x real time; false when not offered.
    bool startWatch(float pace);
    // Ends the view; resume: take the match out of its pause.
    void endWatch(bool resume);
    bool isWatching() const { return m_watch != nullptr; }
    ReplayTable* getWatchTable() const { return m_watch; }
    TouchSprite* getWatchButton(int slow) const { return m_watchButtons[slow ? 1 : 0]; }
    // How the last shot shown again compared with the game's own.
    const ShotCheck& getLastWatchCheck() const { return m_watchCheck; }

    // --- States and results ---
    // Acts on the match state: the start and foul banners, the results.
    void checkGameSt();
    void onStateEntered(int) override { checkGameSt(); }
    void changeGameSt(float dt);
    // Cancels the pending call after a banner.
    void cancelBanner();
    bool isBannerPending() const;
    // An EffectKind with its BannerVariant or ResultVariant (EffectKind.h).
    void showEffectLayer(int kind, int variant);
    void hideEffectLayer(float dt = 0.0f);
    void batttle_winlose_reset();
    bool OnClick_gameover_worldmap(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                                   bool inside);
    bool OnClick_gameover_retry(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                                bool inside);
    bool OnClick_stageclear_worldmap(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                                     bool inside);
    bool OnClick_stageclear_next(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                                 bool inside);
    bool OnClick_playerresult_menu(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                                   bool inside);
    bool OnClick_playerresult_retry(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                                    bool inside);
    bool onClick_GoShare(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
    void onClick_GameReviewEnd();
    bool OnClick_Pause(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
    void setPaues(bool pause);
    bool isPaused() const;
    void onPause() override;
    void onResume() override {}
    bool onBackKey() override;
    void OnClick_Quit_End();
    void OnClick_Quit_Cancel();
    void onErrorEndClicked() override;
    void onPingErrorEndNoClicked();
    void onPingErrorEndYesClicked();
    void sendGiveup();
    void sendRetry();
    // Quest: reads stage `index` of the quest data file into the quest record.
    // False, with the record unchanged, when the file is missing or unreadable,
    // the index is outside its entries or the entry is malformed; the stage
    // then cannot start (isQuestReady).
    bool load_q_file(int index);
    // The quest file's scrambling, in place; the same operation both ways.
    static void decBytes(char* buffer, int length) { QuestData::decBytes(buffer, length); }
    static void encBytes(char* buffer, int length) { QuestData::encBytes(buffer, length); }
    // The last load_q_file succeeded: the record holds a stage that can start.
    bool isQuestReady() const { return m_questReady; }
    // The popup that says a stage cannot be read; OK goes back to the stage map.
    void showQuestLoadError();
    void onQuestLoadErrorEnd();

    // --- Quest play ---
    // Covers over the pockets that are not open; the covered ones blink three times.
    void setQuestHole();
    // Mission picture and icon, move item count and buttons.
    void changeQuestData();
    // Shows the quest panels; the shots left and the stage number.
    void changeQuestLife();
    // The mission icon's pulse when the start banner ends.
    void aniQuestData();
    bool OnClick_QuestMoveItem(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                               bool inside);
    bool isMoveItemActive() const { return m_moveItemActive; }
    // --- Reports to the game service: achievements and the leaderboard ---
    // Quest achievements for the saved clear index, each sent once per installation.
    static void sendSingleAchievement();
    // The leaderboard score (online wins), then the online-win achievements.
    static void sendLeaderBoardScore();
    static void sendMultiAchievement();
    // Progress reports; the argument is unused.
    static void sendMultiWinProgressAchievement(int);
    static void sendMultiHoleInProgressAchievement(int);
    static void sendMultiSpinHoleInProgressAchievement(int);
    static void sendMultiAngleHoleInPorgressAchievement(int);
    void savePocketCounts(int pocketed, bool spinUsed, bool angleModeUsed) override;

    // --- Online liveness (PlayScene_liveness.cpp) ---
    // The repeating ping callback, every PingWatch::INTERVAL_S while online.
    void pingTick(float dt);
    // A ping to the peer, or, after too many unanswered ones, the connection popup.
    void sendPingMessage();
    void sendPingAckMessage();
    // The peer's "pingack": the round trip sets the icon's level.
    void checkPingAckMessage();
    bool isPingTickRunning() const;
    const PingWatch& getPingWatch() const { return m_ping; }
    // The liveness messages "ping" and "pingack" (command compared whole,
    // ignoring case); false for any other command.
    bool onLivenessMessage(const std::string& command);
    // Stops the pause layer's 40 s watch of an online pause.
    void stopPauseWatch() override;

    // --- Game-service listener ---
    void onLoginSuccess() override {}
    void onLoginFail() override {}
    void onLogoutSuccess() override {}
    void onLogoutFail() override {}
    void onLoginInvited() override {}
    void onInvited() override { m_invited = true; }
    void onError(std::string message) override;
    // A message from the peer, while the scene is on stage: the scene's own
    // (records, liveness) or the match's, which the match manager checks and applies.
    void onMessage(std::string message) override;
    // "sendsavedata": the opponent's record and its labels.
    void onPeerRecord(const Json::Value& message);
    // Room events while on stage: "disconroom" and "oppout" popups whose OK
    // leaves the match; "oppout" in a running game credits the local player's
    // win; either ends a wait for the acknowledgement of a deciding shot.
    void onSetData(std::string data) override;
    void onRoomEventEnd();

    // --- Match host ---
    void attachManager(GameManager* match) override { manager = match; }
    void detachManager(GameManager* match) override
    {
        if (manager == match)
            manager = nullptr;
    }
    engine::Node* getCueLayer() override { return m_layers[LAYER_CUE]; }
    engine::Node* getShadowLayer() override { return m_layers[LAYER_SHADOWS]; }
    engine::Node* getBallLayer() override { return m_layers[LAYER_BALLS]; }
    void playSound(const char* key) override;
    std::string getString(const char* key) override;
    void showToast(const std::string& text) override;
    PlayerDataInfo* getMyPlayerData() override;
    PlayerDataInfo* getOppPlayerData() override;
    bool isFirstBreak() override;
    void sendPeerMessage(const std::string& text) override;
    MatchBall* createBall(GameManager& manager, int index) override;
    void questInitBalls() override;
    void questAddBlocks() override;
    int questShotsLeft() override { return m_questData.shotsLeft; }
    void questEnded(bool cleared) override;
    void questHoleCheck(int pocket, int ball) override;
    void questShotStruck() override;
    void questBlockAdded(b2Body* body, int hits, float width, float height, bool circle) override;
    void questDestroyPenaltyBody(b2Body* body, bool byHit) override;
    void questBlockCollide(b2Body* body) override;
    const QuestData* questStage() override { return m_gamemode == MODE_QUEST ? &m_questData : nullptr; }
    int questStageIndex() override { return m_stageidx; }
    bool isTouchEnabled() override { return touchesOn(); }
    // Touches are on and the scene is not on its way out.
    bool touchesOn() const { return engine::Layer::isTouchEnabled() && !m_leaving; }
    bool isLeaving() const { return m_leaving; }

    // --- Touches, frame, drawing ---
    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches) override;
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches) override {}
    void frameStep(float dt);
    void draw(engine::RenderBackend& backend, const engine::AffineTransform& nodeToWorld) override;
    void visit(engine::RenderBackend& backend, const engine::AffineTransform& parentToWorld) override;
    void onEnter() override;
    void onExitTransitionDidStart() override;
    void onExit() override;

    // --- Read-outs for the HUD's owner and tests ---
    GameManager* getManager() const { return manager; }
    // The computer playing player 2, or null against a friend.
    ComputerPlayer* getComputer() const { return m_computer.get(); }
    engine::Node* getLayer(int index) const;
    engine::Sprite* getTablePicture() const { return m_table; }
    PowerGauge* getPowerGauge() const { return m_powerGauge; }
    TouchSprite* getPowerHandle() const;
    TouchSprite* getPauseButton() const { return m_pauseButton; }
    TouchSprite* getAngButton() const { return m_angButton; }
    TouchSprite* getSpinButton() const { return m_spinButton; }
    TouchSprite* getFreeballButton() const { return m_freeballButton; }
    TouchSprite* getPocketButton(int pocket) const;
    engine::Sprite* getSpinPoint() const;
    engine::Sprite* getPocketMarker() const { return m_pocketMarker; }
    engine::Sprite* getTimerBar(int player) const;
    // The halo behind the HUD panel of player 0 or 1; visible on that player's turn.
    engine::Sprite* getTurnGlow(int player) const;
    engine::Node* getHint(int index) const;
    engine::Node* getBallRows() const { return m_ballRows; }
    // 9-ball: the ball to hit first in the panel of player 0 or 1; null in 8-ball.
    FirstBallSign* getFirstBallSign(int player) const;
    engine::Node* getBallIcon(int ball) const;
    engine::Sprite* getStartText() const { return m_banner ? m_banner->getStartText() : nullptr; }
    engine::Sprite* getFoulText() const { return m_banner ? m_banner->getFoulText() : nullptr; }
    TiledSprite* getResultWho() const { return m_resultWho; }
    TiledSprite* getResultWinLose() const { return m_resultWinLose; }
    TouchSprite* getResultMenuButton() const { return m_resultMenu; }
    TouchSprite* getResultRetryButton() const { return m_resultRetry; }
    TouchSprite* getShareButton() const { return m_shareButton; }
    TouchSprite* getStageNextButton() const { return m_stageNext; }
    // The clear screen's line on what the clear earned.
    engine::Label* getStageClearInfo() const { return m_clearInfo; }
    // Why the shot was a foul (foul banner), the stage failed (game over) or
    // the match ended (player result); empty when there is nothing to explain.
    engine::Label* getFoulWhy() const { return m_banner ? m_banner->getWhy() : nullptr; }
    engine::Label* getOverWhy() const { return m_overWhy; }
    engine::Label* getResultWhy() const { return m_resultWhy; }
    PauseLayer* getPauseLayer() const { return m_pauseLayer; }
    FirstHints* getFirstHints() const { return m_firstHints; }
    TiledSprite* getPingIcon() const { return m_pingIcon; }
    // Online record labels: 0 my wins, 1 the opponent's wins, 2 my losses, 3 the opponent's losses.
    engine::Label* getRecordLabel(int index) const { return index >= 0 && index < 4 ? m_counters[index] : nullptr; }
    // Online: the WIN / LOSE pictures in the order of the record labels, and the two names.
    engine::Sprite* getRecordIcon(int index) const { return index >= 0 && index < 4 ? m_recordIcons[index] : nullptr; }
    engine::Label* getNameLabel(int side) const { return side == 0 || side == 1 ? m_nameLabels[side] : nullptr; }
    engine::Sprite* getFlag(int side) const { return side == 0 || side == 1 ? m_flags[side] : nullptr; }
    ProgressTimerProc* getProgressTimerProc() const { return m_progress; }
    bool isMyTimeWarning() const { return m_myTimeWarn; }
    bool isOppTimeWarning() const { return m_oppTimeWarn; }
    bool isInvited() const { return m_invited; }
    QuestData& getQuestData() { return m_questData; }
    engine::Sprite* getStagePanel() const { return m_stagePanel; }
    engine::Sprite* getMissionPanel() const { return m_missionPanel; }
    engine::Label* getStageLabel() const { return m_stageLabel; }
    engine::Label* getShotsLabel() const { return m_shotsLabel; }
    TiledSprite* getMissionPicture() const { return m_missionPicture; }
    TiledSprite* getMissionIcon() const { return m_missionIcon; }
    engine::Sprite* getCover(int pocket) const;
    // 0 available, 1 none left, 2 in use.
    TouchSprite* getMoveItemButton(int which) const;
    engine::Label* getMoveItemCountLabel() const { return m_moveCountLabel; }

protected:
    // The match this scene hosts (told by the manager when it is built and destroyed).
    GameManager* manager = nullptr;
    // Plays player 2 when the set-up asks for the computer; goes before the manager.
    std::unique_ptr<ComputerPlayer> m_computer;
    PlayScene();
    ~PlayScene() override;

    // Set-up pieces.
    void buildHud();
    void buildPowerControl();
    void buildTwoPlayerHud();
    void buildBallRows();
    // 9-ball: the ball to hit first, in each panel's middle (panel space).
    void buildFirstBallSign(int side, engine::Node* panel);
    // Shows it in the panel of the player on turn: the lowest ball on the
    // table, or while a shot runs the one it was struck at.
    void refreshFirstBall();
    void buildEffectLayers();
    void buildWatchButtons();
    void updateWatchButtons();
    void stepWatch(float dt);
    // The screen of an effect layer (LAYER_BANNER and after); null for others.
    EffectScreen* effectScreen(int layer) const;
    TouchSprite* addButton(engine::Node* parent, const char* picture, float x, float y, SEL_ClickHandler handler,
                           int z = 0);
    void routeTouch(const std::vector<engine::Touch*>& touches, int phase);
    // Lights the HUD panel of the player on turn.
    void showActivePanel();
    void refreshTimer(int player, bool& warnFlag, int& soundId, const char* key, void (PlayScene::*cb)(float));
    void fadeTo(engine::Scene* next, float seconds);
    void startPingTick();
    // One log line with the scene's ping figures, for the record of a match.
    void reportPings() const;
    // The popup after unanswered pings: Yes waits on, No leaves the match.
    void showPingErrorPopup();
    // An online game's result: the result screen, the saved and the local
    // record, the host's copy, and for a win its reports and sound.
    void recordOnlineResult(bool won);
    // The result screens' map buttons: click sound, touches off, adverts away, fade to the stage map.
    void leaveForStageMap();
    PopLayer* makePopup(const char* key);
    void buildQuestHud();
    // A stage clear: the next stage, the saved progress and the reports.
    void recordQuestProgress();
    // Loads the stage a clear opened, once NEXT leaves the clear screen.
    void loadPendingStage();
    // Starts the stage in the record, or says it cannot be read.
    void startQuestGame();

    engine::Node* m_layers[LAYER_COUNT] = {};
    engine::Sprite* m_table = nullptr;
    SpinPanel* m_spinPanel = nullptr;
    PowerGauge* m_powerGauge = nullptr;
    TouchSprite* m_pauseButton = nullptr;
    TouchSprite* m_angButton = nullptr;
    TouchSprite* m_spinButton = nullptr;
    TouchSprite* m_freeballButton = nullptr;
    TouchSprite* m_pocketButtons[6] = {};
    engine::Sprite* m_hints[2] = {};
    engine::Sprite* m_pocketMarker = nullptr;
    engine::Sprite* m_timerBars[2] = {};
    engine::Sprite* m_turnGlows[2] = {};
    engine::Sprite* m_flags[2] = {};
    engine::Label* m_counters[4] = {};     // my wins, opp wins, my losses, opp losses
    engine::Sprite* m_recordIcons[4] = {}; // the same order
    engine::Label* m_nameLabels[2] = {};   // mine, the opponent's
    TiledSprite* m_pingIcon = nullptr;     // online only
    engine::Node* m_ballRows = nullptr;
    engine::Node* m_solidsRow = nullptr;
    engine::Node* m_stripesRow = nullptr;
    FirstBallSign* m_firstBall[2] = {}; // children of the panels, 9-ball only
    BannerScreen* m_banner = nullptr;   // the LAYER_BANNER node
    TiledSprite* m_resultWho = nullptr;
    TiledSprite* m_resultWinLose = nullptr;
    TouchSprite* m_resultMenu = nullptr;
    TouchSprite* m_resultRetry = nullptr;
    TouchSprite* m_shareButton = nullptr;
    TouchSprite* m_stageNext = nullptr;
    engine::Label* m_clearInfo = nullptr; // child of the clear layer
    engine::Label* m_overWhy = nullptr;   // child of the game-over layer
    engine::Label* m_resultWhy = nullptr; // child of the player result layer
    PauseLayer* m_pauseLayer = nullptr;   // retained
    FirstHints* m_firstHints = nullptr;   // child
    ProgressTimerProc* m_progress = nullptr;
    QuestData m_questData;
    bool m_invited = false;
    bool m_leaving = false; // a fade to another scene has started
    bool m_myTimeWarn = false;
    bool m_oppTimeWarn = false;
    int m_myWarnSound = -1;
    int m_oppWarnSound = -1;
    bool m_moveItemActive = false;
    bool m_questReady = false;
    bool m_nextStagePending = false; // cleared; the HUD still shows that stage
    engine::Sprite* m_stagePanel = nullptr;
    engine::Sprite* m_missionPanel = nullptr;
    engine::Label* m_stageLabel = nullptr;
    engine::Label* m_shotsLabel = nullptr;
    TiledSprite* m_missionPicture = nullptr;
    TiledSprite* m_missionIcon = nullptr;
    engine::Sprite* m_covers[6] = {};
    TouchSprite* m_moveButtons[3] = {}; // available, none left, in use
    engine::Label* m_moveCountLabel = nullptr;
    TouchSprite* m_watchButtons[2] = {}; // normal pace, slowed
    engine::Label* m_watchLabel = nullptr;
    engine::Label* m_slowLabel = nullptr;
    ReplayTable* m_watch = nullptr; // retained while showing
    ShotCheck m_watchCheck;
    PingWatch m_ping;
    // Between onEnter and onExit; s_playsOnStage counts such scenes.
    bool m_onStage = false;
    static int s_playsOnStage;
};
