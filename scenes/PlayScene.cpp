/*
 * Builds the play scene for whichever mode the class-wide settings name, drives it each frame and
 * takes it down again. The settings must be in place before create(), since init() reads them to
 * choose the HUD, the computer player and the quest stage. From then on the frame callback steps
 * the watch-again view, the match and the computer in that order, while touches go to the match in
 * node space. The match manager is not a child node, so enter, exit, draw and visit are forwarded
 * to it by hand. App-wide flags and the listener entry are set in init() or onEnter() and undone
 * in both onExit() and the destructor, which also covers a scene that never came on stage.
 */
#include "scenes/PlayScene.h"

#include "scenes/FirstHints.h"
#include "scenes/PauseLayer.h"
#include "scenes/ReplayTable.h"

#include "Ball/GameBall.h"
#include "computer/ComputerPlayer.h"
#include "match/GameManager.h"
#include "match/MatchBall.h"
#include "match/MatchRecorder.h"
#include "quest/QuestFile.h"

#include "ui/ProgressTimerProc.h"
#include "ui/TouchSprite.h"

#include "app/AppManager.h"
#include "app/PlayerDataInfo.h"
#include "app/utils.h"
#include "app/vxPlayGameMessage.h"
#include "app/SaveData.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

#include "host/HostBridge.h"

int32_t PlayScene::m_gamemode = MODE_TWO_PLAYER;
int32_t PlayScene::m_gamekind = 0;
int32_t PlayScene::m_stageidx = 0;
int32_t PlayScene::m_opponent = OPPONENT_FRIEND;
// A count and not a flag, because two play scenes can overlap during a transition. If the new one
// enters before the old one exits it goes 1, 2, 1, and playShowing stays true throughout.
int PlayScene::s_playsOnStage = 0;
bool PlayScene::m_computerWaits = false;

namespace {

constexpr const char* QUEST_FILE = "raw/tarsel_data.dat";
constexpr const char* FRAME_KEY = "playFrame";

} // namespace

engine::Scene* PlayScene::scene()
{
    return sceneWith(create());
}

engine::Scene* PlayScene::scene(const MatchSetup& setup)
{
    // Must come before scene(): init() runs inside it and reads these settings.
    setUp(setup);
    return scene();
}

void PlayScene::setUp(const MatchSetup& setup)
{
    m_gamemode = setup.mode;
    m_gamekind = setup.gameKind;
    m_stageidx = setup.stage;
    m_opponent = setup.opponent;
}

PlayScene::PlayScene() = default;

PlayScene* PlayScene::create()
{
    return engine::autoreleaseIfInit(new PlayScene());
}

bool PlayScene::init()
{
    if (!VxLayer::initWithColor(engine::Color4B(0, 0, 0, 255)))
        return false;
    setTouchEnabled(true);
    setBackKeyEnabled(true);
    manager = nullptr;
    m_ping = PingWatch();
    m_invited = false;
    m_progress = ProgressTimerProc::create();

    // Indexes below LAYER_BANNER get plain nodes, LAYER_BANNER gets the banner screen, which
    // m_banner also points to, and the later ones get effect screens. The array index is the
    // drawing order among layers that share a z-order, so they are added in ascending order.
    for (int i = 0; i < LAYER_COUNT; ++i) {
        if (i == LAYER_BANNER)
            m_layers[i] = m_banner = BannerScreen::create();
        else if (i > LAYER_BANNER)
            m_layers[i] = EffectScreen::create();
        else
            m_layers[i] = engine::Node::create();
        addChild(m_layers[i], i >= LAYER_BANNER ? Z_EFFECT_LAYERS : Z_TABLE_LAYERS);
    }
    m_table = engine::Sprite::create("game/ui_table.png");
    // Without the picture an empty sprite stands in, so the code below and the match can use
    // m_table without a null check.
    if (!m_table)
        m_table = engine::Sprite::create();
    m_table->setPosition(240.0f, 400.0f);
    m_layers[LAYER_BACKGROUND]->addChild(m_table);

    buildHud();

    // The reference from new belongs to this scene and is given back by release() in the
    // destructor. The HUD is built before this point, so buildHud() runs while manager is still
    // null.
    GameManager* match = new GameManager(this, m_gamemode, m_gamekind);
    manager = match;
    match->setTablePicture(m_table);
    // Every game is kept in the data folder, so it can be watched again.
    const std::string& dataDir = engine::FileUtils::getInstance()->getWritablePath();
    // With no writable path the recorder is given no folder.
    if (!dataDir.empty())
        match->getRecorder().setFolder(dataDir + RECORD_FOLDER);

    const MatchChoice choice{m_opponent, m_gamekind};
    // Only the two-player mode gets a computer; a quest or online match leaves m_computer null,
    // and frameStep() then skips it. The 1 passed below is the zero-based index of the second
    // player.
    if (m_gamemode == MODE_TWO_PLAYER && choice.againstComputer()) {
        ComputerPlayer::Settings computer;
        computer.level = ComputerLevel(choice.computerLevel());
        // From the launch seed when there is one, so a scripted game repeats.
        computer.seed = utils::rand();
        computer.waitForSearch = m_computerWaits;
        m_computer = std::make_unique<ComputerPlayer>(*match, 1, computer);
    }

    if (m_gamemode == MODE_QUEST) {
        sendTrackerInfo("PLAY", "GAME", "START", "SINGLE", 1);
        // The result is kept in m_questReady and acted on at the end of init(). The quest HUD is
        // built even after a failed load, so the error popup appears over a complete scene.
        load_q_file(m_stageidx);
        m_layers[LAYER_POCKET_COVERS]->setVisible(true);
        buildQuestHud();
        changeQuestData();
        setQuestHole();
        changeQuestLife();
    } else {
        buildTwoPlayerHud();
    }

    buildEffectLayers();
    buildWatchButtons();
    // Over the HUD and the banners; it watches the match state itself.
    m_firstHints = FirstHints::create([this] { return manager ? int(manager->state) : int(GST_NONE); },
                                      [this] { return manager && !manager->isRemoteTurn(); });
    if (m_firstHints)
        addChild(m_firstHints, Z_EFFECT_LAYERS);

    m_pauseLayer = PauseLayer::create();
    if (m_pauseLayer) {
        // init() does not add the pause layer to the tree, so this reference keeps it alive until
        // the destructor releases it.
        m_pauseLayer->retain();
        m_pauseLayer->setPlayScene(this);
    }

    showSpinControl(false);
    hideEffectLayer();
    hideFreeballButton();
    if (MatchBall* cueBall = manager ? manager->getBall(0) : nullptr)
        cueBall->setMoveMarkerVisible(false);

    // An interval of 0 runs the callback on every frame. It captures this, which is why the
    // destructor unschedules everything before it frees what frameStep() uses.
    schedule([this](float dt) { frameStep(dt); }, 0.0f, FRAME_KEY);
    // A stage that cannot be read is not started; the player is told and goes back to the map.
    if (m_gamemode == MODE_QUEST && !m_questReady)
        showQuestLoadError();
    else
        manager->readyWaitGame();
    if (AppManager* app = AppManager::sharedAppManagerIfExists()) {
        app->addVxPlayGameListener(this);
        // The peer's first messages may come before the fade brings the scene on stage.
        app->playShowing = true;
    }
    if (manager && manager->gameMode == MODE_ONLINE)
        startPingTick();
    sendTrackerScreenInfo("PLAY");
    return true;
}

PlayScene::~PlayScene()
{
    hideMidAd();
    // An online game still running when the scene goes counts as a loss, in both the saved record
    // and the local player's info. It has to be checked before the manager is released below, and
    // a game that has already ended adds nothing here.
    if (manager && m_gamemode == MODE_ONLINE && manager->gameRunning) {
        if (AppManager* app = AppManager::sharedAppManagerIfExists()) {
            if (SaveData* save = app->getSaveData())
                save->setLose(utils::saturatingAdd(save->getLose(), 1));
            if (PlayerDataInfo* mine = app->getMyInfo())
                mine->loseCount = utils::saturatingAdd(mine->loseCount, 1);
            app->saveSaveData();
            app->setMyWinLose();
        }
    }
    unscheduleAllCallbacks();
    engine::releaseAndClear(m_watch);
    if (m_progress) {
        m_progress->destroy();
        m_progress = nullptr;
    }
    if (m_pauseLayer) {
        // The layer may outlive this scene if something else still holds it, so its pointer back
        // is cleared before the release.
        m_pauseLayer->setPlayScene(nullptr);
        engine::releaseAndClear(m_pauseLayer);
    }
    // Its search ends before the match it reads goes.
    m_computer.reset();
    if (manager) {
        // The local copy stays valid even if detachManager() sets the member to null while the
        // match is being torn down.
        GameManager* match = manager;
        // The blocks' records belong to this scene; the engine is told to drop
        // them while the scene can still answer its destroy events.
        match->removeAllPenaltyBody();
        // Needed when the scene is destroyed without its own onExit() having stopped the match.
        if (match->isRunning())
            match->onExit();
        match->release();
        manager = nullptr;
    }
    if (AppManager* app = AppManager::sharedAppManagerIfExists()) {
        app->playPaused = false;
        app->removeVxPlayGameListener(this);
        // Also for a scene that never came on stage: init set the flag.
        app->playShowing = s_playsOnStage > 0;
    }
    if (m_gamemode == MODE_ONLINE) {
        Json::Value command;
        command["command"] = "leavematch";
        vxPlayGameMessage(command);
    }
}

engine::Node* PlayScene::getLayer(int index) const
{
    return (index >= 0 && index < LAYER_COUNT) ? m_layers[index] : nullptr;
}

bool PlayScene::load_q_file(int index)
{
    // Cleared first, so each early return leaves the stage marked as not ready. The stage is read
    // into a local and copied to m_questData only on success, so a failed load cannot leave a
    // half-filled record.
    m_questReady = false;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!files->isFileExist(QUEST_FILE))
        return false;
    QuestData stage;
    if (!QuestFile::loadStage(files->getStringFromFile(QUEST_FILE), index, stage))
        return false;
    m_questData = stage;
    m_questReady = true;
    return true;
}

// --- Match host services ---

void PlayScene::playSound(const char* key)
{
    if (AppManager* app = AppManager::sharedAppManagerIfExists())
        app->playSoundEffect(key);
}

std::string PlayScene::getString(const char* key)
{
    AppManager* app = AppManager::sharedAppManagerIfExists();
    const char* text = app ? app->getstringData(key) : nullptr;
    // A missing manager or key gives an empty string, since a std::string must not be built from a
    // null pointer.
    return text ? text : "";
}

void PlayScene::showToast(const std::string& text)
{
    std::string shown = text;
    // A bar in the text marks a line break: "A|B" is shown as two lines.
    utils::ReplaceString(shown, "|", "\n");
    toast(shown.c_str());
}

PlayerDataInfo* PlayScene::getMyPlayerData()
{
    AppManager* app = AppManager::sharedAppManagerIfExists();
    return app ? app->getMyInfo() : nullptr;
}

PlayerDataInfo* PlayScene::getOppPlayerData()
{
    AppManager* app = AppManager::sharedAppManagerIfExists();
    return app ? app->getOppInfo() : nullptr;
}

MatchBall* PlayScene::createBall(GameManager& match, int index)
{
    GameBall* ball = GameBall::create(&match, index);
    // Returned with an extra reference, so the ball lives on after create()'s own is dropped. The
    // result is null when create() fails, and the ball is not added to a layer here.
    if (ball)
        ball->retain();
    return ball;
}

// --- Touches ---

void PlayScene::onTouchesBegan(const std::vector<engine::Touch*>& touches)
{
    routeTouch(touches, 0);
}

void PlayScene::onTouchesMoved(const std::vector<engine::Touch*>& touches)
{
    routeTouch(touches, 1);
}

void PlayScene::onTouchesEnded(const std::vector<engine::Touch*>& touches)
{
    routeTouch(touches, 2);
}

void PlayScene::routeTouch(const std::vector<engine::Touch*>& touches, int phase)
{
    // Phase 0 is began, 1 is moved and anything else is ended. Only the first touch of an event is
    // used, so further fingers do not reach the match. touchesOn() also turns false once the scene
    // is leaving, which stops a shot during the fade out.
    if (touches.empty() || !manager || !touchesOn())
        return;
    if (!manager->acceptsTouch(GameManager::TouchTarget::TABLE))
        return;
    const engine::Vec2 p = convertTouchToNodeSpace(touches.front());
    const b2Vec2 point(p.x, p.y);
    if (phase == 0)
        manager->MouseDown(point);
    else if (phase == 1)
        manager->MouseMove(point);
    else
        manager->MouseUp(point);
}

// --- Frame and drawing ---

void PlayScene::frameStep(float dt)
{
    // The frame that ends watch-again is still the view's: the match's clock
    // takes up again with the next one.
    const bool watching = isWatching();
    // This may end the view, so isWatching() is sampled before it and not asked again below.
    stepWatch(dt);
    if (manager && !watching)
        manager->update(dt);
    // The computer holds its moves while the quit question is up.
    if (m_computer && manager && !watching && !isUpLayerExistAndModal())
        m_computer->update(dt);
    checkTimer();
    updateWatchButtons();
}

void PlayScene::draw(engine::RenderBackend& backend, const engine::AffineTransform& nodeToWorld)
{
    VxLayer::draw(backend, nodeToWorld);
}

void PlayScene::visit(engine::RenderBackend& backend, const engine::AffineTransform& parentToWorld)
{
    VxLayer::visit(backend, parentToWorld);
    if (!manager || !isVisible())
        return;
    // The guide line goes over the table picture and the balls, so the
    // manager's pass runs after the scene's own tree.
    manager->draw(backend, getNodeToWorldTransform());
    manager->visit(backend, parentToWorld);
}

void PlayScene::onEnter()
{
    VxLayer::onEnter();
    // The guard counts a scene once even if onEnter() is called again before onExit(), which keeps
    // s_playsOnStage balanced.
    if (!m_onStage) {
        m_onStage = true;
        ++s_playsOnStage;
    }
    // A match is heard through its effects alone.
    if (AppManager* app = AppManager::sharedAppManagerIfExists()) {
        app->playShowing = true;
        app->stopBackgroundTrack();
    }
    if (manager && !manager->isRunning())
        manager->onEnter();
}

void PlayScene::onExitTransitionDidStart()
{
    AppManager* app = AppManager::sharedAppManagerIfExists();
    const bool pendingInvite = app && app->invited;
    // The advert is skipped when an invitation has arrived, whether this scene heard of it or the
    // application manager holds it, and while the review play count is zero.
    if (!m_invited && !pendingInvite && app && app->getReviewPlayCnt() > 0)
        showFullAd();
    VxLayer::onExitTransitionDidStart();
}

void PlayScene::onExit()
{
    VxLayer::onExit();
    // Must come before m_onStage is cleared below, as the ping figures are reported only for a
    // scene that was on stage.
    if (m_onStage && manager && manager->gameMode == MODE_ONLINE)
        reportPings();
    if (manager && manager->isRunning())
        manager->onExit();
    if (m_onStage) {
        m_onStage = false;
        --s_playsOnStage;
    }
    if (AppManager* app = AppManager::sharedAppManagerIfExists()) {
        app->removeVxPlayGameListener(this);
        // Stays true if another play scene has already entered, so the outgoing scene does not
        // switch the flag off for its successor.
        app->playShowing = s_playsOnStage > 0;
    }
}
