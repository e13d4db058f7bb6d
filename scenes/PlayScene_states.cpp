// The play scene's reactions to the match states: banners, result screens and
// their buttons, the review request, pausing, the back key, errors, quitting.
#include "scenes/PlayScene.h"

#include "scenes/PauseLayer.h"
#include "scenes/StageScene.h"

#include "match/GameManager.h"

#include "ui/ClickRule.h"
#include "ui/NodeTreeActions.h"
#include "ui/PopLayer.h"
#include "ui/ProgressTimerProc.h"
#include "ui/TiledSprite.h"
#include "ui/TouchSprite.h"

#include "app/AppManager.h"
#include "app/AppScenes.h"
#include "app/PlayerDataInfo.h"
#include "app/SaveData.h"
#include "app/VarList.h"
#include "app/utils.h"
#include "app/vxPlayGameMessage.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TransitionFade.h"

#include "host/HostBridge.h"

#include <cstdio>

namespace {

// Names the one banner timer. checkGameSt schedules under it, and changeGameSt, cancelBanner and
// isBannerPending find the timer by the same key.
constexpr const char* BANNER_KEY = "changeGameSt";
constexpr const char* HIDE_KEY = "hideEffectLayer";
constexpr int POPUP_Z = 0;

// A line centred on x saying why; empty until shown.
std::string withCounter(const char* pattern, int value)
{
    // The pattern must hold exactly one %d. Text beyond 63 characters is cut off, which the short
    // patterns used here do not reach.
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

} // namespace

EffectScreen* PlayScene::effectScreen(int layer) const
{
    // The cast is unchecked, so every layer from LAYER_BANNER up to LAYER_COUNT has to be an
    // EffectScreen. A layer of another type must be placed before LAYER_BANNER in the order. Other
    // indices give null.
    return layer >= LAYER_BANNER && layer < LAYER_COUNT ? static_cast<EffectScreen*>(m_layers[layer]) : nullptr;
}

void PlayScene::buildEffectLayers()
{
    // The banner builds itself; the other screens carry the scene's buttons.
    EffectScreen* over = effectScreen(LAYER_GAME_OVER);
    // The screens are used without a null check, so the layers must exist before this method is
    // called.
    over->addPicture("game/text_over.png", 240.0f, 240.0f);
    m_overWhy = over->addWhyLabel(240.0f, 335.0f);
    addButton(over, "game/small_world.png", 120.0f, 135.0f, click_selector(PlayScene::OnClick_gameover_worldmap));
    addButton(over, "game/small_retry.png", 360.0f, 135.0f, click_selector(PlayScene::OnClick_gameover_retry));

    EffectScreen* clear = effectScreen(LAYER_STAGE_CLEAR);
    clear->addPicture("game/text_clear.png", 240.0f, 240.0f);
    addButton(clear, "game/small_world.png", 120.0f, 135.0f, click_selector(PlayScene::OnClick_stageclear_worldmap));
    // Kept in a member because showEffectLayer hides it when there is no stage left to go on to.
    m_stageNext =
        addButton(clear, "game/small_next.png", 360.0f, 135.0f, click_selector(PlayScene::OnClick_stageclear_next));
    if ((m_clearInfo = engine::Label::create("", "", 22.0f, 440.0f, engine::TextHAlignment::CENTER))) {
        m_clearInfo->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        m_clearInfo->setPosition(240.0f, 335.0f);
        clear->addChild(m_clearInfo);
    }

    EffectScreen* result = effectScreen(LAYER_PLAYER_RESULT);
    m_shareButton = addButton(result, "game/share.png", 355.0f, 535.0f, click_selector(PlayScene::onClick_GoShare));
    // Hidden from the start; showEffectLayer turns it on for two-player results only.
    if (m_shareButton)
        m_shareButton->setVisible(false);
    // The order of the files is the tile index that showEffectLayer sets, and the closing null
    // ends the argument list. The same holds for the win and lose pictures below.
    m_resultWho = TiledSprite::create("game/text_1p.png", "game/text_2p.png", "game/text_you.png", nullptr);
    if (m_resultWho) {
        m_resultWho->setPosition(168.0f, 440.0f);
        result->addChild(m_resultWho);
    }
    m_resultWinLose = TiledSprite::create("game/text_win.png", "game/text_lose.png", nullptr);
    if (m_resultWinLose) {
        m_resultWinLose->setPosition(312.0f, 440.0f);
        result->addChild(m_resultWinLose);
    }
    m_resultMenu =
        addButton(result, "game/small_menu.png", 120.0f, 335.0f, click_selector(PlayScene::OnClick_playerresult_menu));
    m_resultWhy = result->addWhyLabel(240.0f, 385.0f);
    m_resultRetry = addButton(result, "game/small_retry.png", 360.0f, 335.0f,
                              click_selector(PlayScene::OnClick_playerresult_retry));
}

// --- State reactions ---

void PlayScene::checkGameSt()
{
    if (!manager)
        return;
    AppManager* app = AppManager::sharedAppManagerIfExists();
    // States without a case need no screen and fall through to the default. Those with one either
    // start a banner timer, which ends in changeGameSt, or put up a result that waits for a
    // button.
    switch (manager->state) {
    case GST_READY:
        if (m_gamemode == MODE_QUEST) {
            // A new attempt: a placement left open by a pause retry is over.
            m_moveItemActive = false;
            changeQuestData();
        }
        // The manager is told before the banner goes up, and changeGameSt later looks for
        // GST_START_SHOWN to know that it was the start banner that ended.
        manager->startBannerShown();
        showEffectLayer(EFFECT_BANNER, BANNER_START);
        scheduleOnce([this](float dt) { changeGameSt(dt); }, BANNER_TIME, BANNER_KEY);
        break;
    case GST_FOUL_SHOWN:
        showEffectLayer(EFFECT_BANNER, BANNER_FOUL);
        scheduleOnce([this](float dt) { changeGameSt(dt); }, BANNER_TIME, BANNER_KEY);
        break;
    case GST_MATCH_OVER:
        manager->resultShown();
        if (m_gamemode == MODE_ONLINE) {
            // The order matters: the counters are raised first, so that the win-lose message and
            // the labels refreshed below carry this result. Online, localWon means this player; in
            // the two-player branch it means player one.
            recordOnlineResult(manager->localWon);
            if (app)
                app->sendMyWinLose();
            batttle_winlose_reset();
        } else {
            showEffectLayer(EFFECT_PLAYER_RESULT, manager->localWon ? RESULT_1P_WINS : RESULT_2P_WINS);
            playSound("WIN");
        }
        break;
    case GST_QUEST_OVER:
        manager->resultShown();
        if (!manager->localWon) {
            showEffectLayer(EFFECT_GAME_OVER, 0);
        } else {
            showEffectLayer(EFFECT_STAGE_CLEAR, 0);
            playSound("WIN");
            if (app) {
                SaveData* save = app->getSaveData();
                int count = app->getReviewPlayCnt();
                // The counter moves only past quest index 19 and stops at 3. Going from 0 to 1 and
                // from 1 to 2 brings up the popup; going from 2 to 3 does not, so a player who
                // never accepts is asked twice at most on the way up.
                if (save && save->getQuestIndex() > 19 && !app->getReviewClicked() && count < 3)
                    app->setReviewPlayCnt(++count);
                if (!app->getReviewClicked() && (count == 1 || count == 2)) {
                    sendTrackerInfo("PLAY", "GAMEREVIEW", "VIEW", withCounter("REVIEW_%d", count), 1);
                    if (PopLayer* popup = makePopup("reviewpop")) {
                        popup->setPopSize(397.0f, 338.0f);
                        popup->addOkBtn("common/small_ok.png", 397.0f / 2, 65.0f, this,
                                        callfunc_selector(PlayScene::onClick_GameReviewEnd));
                        if (engine::Scale9Sprite* panel = popup->getPanel()) {
                            panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
                            panel->setPosition(240.0f, 200.0f);
                        }
                        addLayer(popup, true, POPUP_Z);
                        playSound("POP_WARN");
                    }
                }
            }
        }
        break;
    default:
        break;
    }
}

void PlayScene::recordOnlineResult(bool won)
{
    AppManager* app = AppManager::sharedAppManagerIfExists();
    SaveData* save = app ? app->getSaveData() : nullptr;
    PlayerDataInfo* mine = app ? app->getMyInfo() : nullptr;
    // Every call counts one more game, with no check for a repeat here, so callers must call it
    // once per match. The totals stop at the largest int and do not wrap to a negative number.
    if (won) {
        showEffectLayer(EFFECT_PLAYER_RESULT, RESULT_YOU_WIN);
        if (save)
            save->setWin(utils::saturatingAdd(save->getWin(), 1));
        // The player info is raised along with the save because the leaderboard score and the win
        // achievements are read from it, not from the save.
        if (mine)
            mine->winCount = utils::saturatingAdd(mine->winCount, 1);
    } else {
        showEffectLayer(EFFECT_PLAYER_RESULT, RESULT_YOU_LOSE);
        if (save)
            save->setLose(utils::saturatingAdd(save->getLose(), 1));
        if (mine)
            mine->loseCount = utils::saturatingAdd(mine->loseCount, 1);
    }
    if (app) {
        app->saveSaveData();
        app->setMyWinLose();
    }
    // Reports go out after the count is raised, so a player with 4 earlier wins reports 5 and
    // earns the five-win achievement with this very game. A loss reports nothing here.
    if (won) {
        sendLeaderBoardScore();
        sendMultiWinProgressAchievement(0);
        playSound("WIN");
    }
}

void PlayScene::changeGameSt(float)
{
    // The timer is dropped first, so a direct call while it is still pending does not lead to a
    // second one later.
    unschedule(BANNER_KEY);
    hideEffectLayer();
    if (!manager)
        return;
    // The state is read before bannerFinished, which ends the banner's phase. The mission icon is
    // animated only after the start banner of a quest, not after a foul.
    if (manager->state == GST_START_SHOWN && m_gamemode == MODE_QUEST)
        aniQuestData();
    manager->bannerFinished();
}

void PlayScene::cancelBanner()
{
    // Only the timer stops. The banner stays in view and the manager is not told that it finished,
    // so the caller has to see to both.
    unschedule(BANNER_KEY);
}

bool PlayScene::isBannerPending() const
{
    return isScheduled(BANNER_KEY);
}

void PlayScene::hideEffectLayer(float)
{
    hideAd();
    unschedule(HIDE_KEY);
    // All four screens go at once, whichever was showing. showEffectLayer relies on this to keep
    // at most one in view.
    for (int layer : {LAYER_BANNER, LAYER_GAME_OVER, LAYER_STAGE_CLEAR, LAYER_PLAYER_RESULT})
        m_layers[layer]->setVisible(false);
    for (engine::Sprite* hint : m_hints)
        if (hint)
            hint->setVisible(false);
}

void PlayScene::showEffectLayer(int kind, int variant)
{
    hideEffectLayer();
    // The manager's reason for the shot just judged, on whichever screen shows now.
    const std::string why = manager ? manager->whyText("\n") : "";
    // Both reason labels are emptied first, so a screen never comes up with the reason from an
    // earlier game.
    for (engine::Label* label : {m_overWhy, m_resultWhy})
        if (label)
            label->setString("");
    switch (kind) {
    case EFFECT_BANNER:
        m_banner->setVisible(true);
        m_banner->showVariant(variant, why);
        // The hints belong to the start and foul banners; for other variants they stay hidden, as
        // hideEffectLayer left them.
        if (variant == BANNER_START || variant == BANNER_FOUL)
            for (engine::Sprite* hint : m_hints)
                if (hint)
                    hint->setVisible(true);
        break;
    case EFFECT_GAME_OVER:
        m_layers[LAYER_GAME_OVER]->setVisible(true);
        if (m_overWhy)
            m_overWhy->setString(why);
        // The end screens of a quest swap the small ad for the middle one. The player result below
        // does the opposite.
        hideAd();
        showMidAd(0);
        break;
    case EFFECT_STAGE_CLEAR: {
        m_layers[LAYER_STAGE_CLEAR]->setVisible(true);
        sendTrackerInfo("PLAY", "GAMESHARED", "VIEW", "SHARED", 1);
        hideAd();
        showMidAd(0);
        const int quests = VarList::getInstance()->getSVR_Quest_Cnt();
        // Past the last stage (or beyond the offered ones) there is nothing to go on to.
        if (m_stageNext)
            m_stageNext->setVisible(m_stageidx < quests);
        // The stage just cleared, counted from 1 (m_stageidx is already the
        // 0-based index of the one it opened), its shots to spare, what opened.
        if (m_clearInfo) {
            // With m_stageidx at 7 and 2 shots left, the text gets stage 7, shots 2 and next 8.
            // After the last stage another text is chosen. Shots below zero are shown as 0, and
            // each "|" becomes a line break.
            std::string info = getString(m_stageidx < quests ? "stageclear_earned" : "stageclear_last");
            utils::ReplaceString(info, "{stage}", std::to_string(m_stageidx).c_str());
            utils::ReplaceString(info, "{shots}", std::to_string(std::max(0, m_questData.shotsLeft)).c_str());
            utils::ReplaceString(info, "{next}", std::to_string(m_stageidx + 1).c_str());
            utils::ReplaceString(info, "|", "\n");
            m_clearInfo->setString(info);
        }
        break;
    }
    case EFFECT_PLAYER_RESULT:
        hideMidAd();
        showAd(0);
        m_layers[LAYER_PLAYER_RESULT]->setVisible(true);
        if (m_resultWhy)
            m_resultWhy->setString(why);
        // An unknown variant still shows the screen and its reason, but leaves the pictures and
        // the share button as they were.
        if (variant < RESULT_1P_WINS || variant > RESULT_YOU_LOSE)
            break;
        // A two-player result is shared; an online one is not.
        if (variant <= RESULT_2P_WINS)
            sendTrackerInfo("PLAY", "GAMESHARED", "VIEW", "SHARED", 1);
        if (m_shareButton)
            m_shareButton->setVisible(variant <= RESULT_2P_WINS);
        // Tiles: 1P, 2P, YOU; WIN, LOSE.
        if (m_resultWho)
            m_resultWho->setTileIndex(variant <= RESULT_2P_WINS ? variant : 2);
        // Only an online defeat shows LOSE. A two-player result names the winner, so its second
        // picture is always WIN.
        if (m_resultWinLose)
            m_resultWinLose->setTileIndex(variant == RESULT_YOU_LOSE ? 1 : 0);
        break;
    default:
        break;
    }
}

void PlayScene::batttle_winlose_reset()
{
    AppManager* app = AppManager::sharedAppManagerIfExists();
    PlayerDataInfo* mine = app ? app->getMyInfo() : nullptr;
    PlayerDataInfo* opp = app ? app->getOppInfo() : nullptr;
    // The order is my wins, the opponent's wins, my losses, the opponent's losses, and m_counters
    // must match it. Missing player info counts as 0, so the labels can be refreshed before the
    // opponent is known.
    const int values[4] = {mine ? mine->winCount : 0, opp ? opp->winCount : 0, mine ? mine->loseCount : 0,
                           opp ? opp->loseCount : 0};
    for (int i = 0; i < 4; ++i)
        if (m_counters[i])
            m_counters[i]->setString(withCounter("%d", values[i]));
}

// --- Result buttons ---

void PlayScene::fadeTo(engine::Scene* next, float seconds)
{
    // Without a scene to go to, this one stays on stage and is not marked as leaving.
    if (!next)
        return;
    // A popup closing after this would switch the touches back on.
    m_leaving = true;
    engine::Director* director = engine::Director::getInstance();
    // If the fade cannot be made the scene is replaced directly, so leaving does not depend on the
    // effect.
    if (engine::Scene* fade = engine::TransitionFade::create(seconds, next))
        director->replaceScene(fade);
    else
        director->replaceScene(next);
}

void PlayScene::leaveForStageMap()
{
    playSound("BTN_CLICK");
    // Touches go off before the fade starts, or a second press during its half second could begin
    // another change of scene.
    setTouchEnabled(false);
    hideAd();
    hideMidAd();
    fadeTo(StageScene::scene(), 0.5f);
}

bool PlayScene::OnClick_gameover_worldmap(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside)
{
    // The result handlers share this pattern: the rule decides whether this touch phase is the
    // click to act on, and for any other phase its claims() is the answer.
    const ClickRule click(touchesOn(), phase, inside);
    if (!click.due())
        return click.claims();
    leaveForStageMap();
    return false;
}

bool PlayScene::OnClick_gameover_retry(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside)
{
    const ClickRule click(touchesOn(), phase, inside);
    if (!click.due())
        return click.claims();
    playSound("BTN_CLICK");
    hideAd();
    hideMidAd();
    if (m_gamemode == MODE_QUEST && !m_questReady) {
        // Nothing to retry: no heart is spent on a stage that cannot be read.
        showQuestLoadError();
        return false;
    }
    AppManager* app = AppManager::sharedAppManagerIfExists();
    SaveData* save = app ? app->getSaveData() : nullptr;
    // useHeart comes last in the condition, so a heart is only asked for when there is a match to
    // restart and a save to take it from. If it is refused, the game-over screen stays.
    if (manager && save && save->useHeart())
        manager->initGame();
    return false;
}

bool PlayScene::OnClick_stageclear_worldmap(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                                            bool inside)
{
    // The same way back as from the game-over screen.
    return OnClick_gameover_worldmap(sender, touch, phase, tag, inside);
}

bool PlayScene::OnClick_stageclear_next(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside)
{
    const ClickRule click(touchesOn(), phase, inside);
    if (!click.due())
        return click.claims();
    playSound("BTN_CLICK");
    hideAd();
    hideMidAd();
    // The next stage is loaded before the game starts, because the balls and blocks are laid out
    // from m_questData. If no stage is pending, the present one is started again. No heart is
    // asked for here.
    loadPendingStage();
    startQuestGame();
    return false;
}

bool PlayScene::OnClick_playerresult_menu(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside)
{
    const ClickRule click(touchesOn(), phase, inside);
    if (!click.due())
        return click.claims();
    playSound("BTN_CLICK");
    setTouchEnabled(false);
    fadeTo(AppScenes::make(AppScenes::title()), 0.5f);
    return false;
}

bool PlayScene::OnClick_playerresult_retry(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside)
{
    const ClickRule click(touchesOn(), phase, inside);
    if (!click.due())
        return click.claims();
    playSound("BTN_CLICK");
    if (!manager)
        return false;
    // Two players at one device restart at once. Online, the wish is only sent to the peer and
    // noted; myRetry keeps further presses from sending it again.
    if (m_gamemode == MODE_TWO_PLAYER) {
        manager->initGame();
    } else if (m_gamemode == MODE_ONLINE && !manager->myRetry) {
        sendRetry();
        manager->setMyRetry(true);
    }
    return false;
}

bool PlayScene::onClick_GoShare(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside)
{
    const ClickRule click(touchesOn(), phase, inside);
    if (!click.due())
        return click.claims();
    sendTrackerInfo("PLAY", "GAMESHARED", "SELECT", "SHARED", 1);
    playSound("BTN_CLICK");
    goshare();
    return false;
}

void PlayScene::onClick_GameReviewEnd()
{
    AppManager* app = AppManager::sharedAppManagerIfExists();
    if (!app)
        return;
    // Once set, checkGameSt neither raises the counter nor asks again. The counter still tells
    // which request was accepted, as in REVIEW_2.
    app->setReviewClicked(true);
    sendTrackerInfo("PLAY", "GAMEREVIEW", "SELECT", withCounter("REVIEW_%d", app->getReviewPlayCnt()), 1);
    gomyapp();
}

// --- Pausing ---

bool PlayScene::OnClick_Pause(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside)
{
    const ClickRule click(touchesOn() && manager && manager->state != GST_RESULT, phase, inside);
    if (click.due()) {
        playSound("BTN_CLICK");
        // A running watch-again view is ended first, so that the pause applies to the match
        // itself.
        endWatch(true);
        setPaues(true);
    }
    return click.claims();
}

bool PlayScene::isPaused() const
{
    return manager && manager->state == GST_PAUSED;
}

void PlayScene::setPaues(bool pause)
{
    if (!manager)
        return;
    AppManager* app = AppManager::sharedAppManagerIfExists();
    if (pause) {
        // A second pause must not get through, or the pause layer would be added twice and its
        // watch started again.
        if (manager->state == GST_PAUSED)
            return;
        if (app)
            app->playPaused = true;
        if (m_progress)
            m_progress->paused = true;
        // The children are paused before the pause layer is added, so this walk does not freeze
        // the layer the player needs in order to resume. Resuming mirrors it: the layer is removed
        // first, then the children run on.
        childAllPauseActionScheduler(this);
        engine::Node::pause();
        manager->setPause();
        if (m_pauseLayer)
            addLayer(m_pauseLayer, true, 0);
        // Only an online pause is watched, since a peer is waiting at the other end.
        if (m_gamemode == MODE_ONLINE && m_pauseLayer)
            m_pauseLayer->startPauseWatch();
        hideMidAd();
        showAd(0);
        return;
    }
    // Resuming does nothing unless the match is paused, so a stray call cannot restart timers or
    // change the manager's state.
    if (manager->state != GST_PAUSED)
        return;
    if (m_pauseLayer)
        removeLayer(m_pauseLayer);
    childAllResumeActionScheduler(this);
    if (m_progress)
        m_progress->paused = false;
    engine::Node::resume();
    manager->setResume();
    if (app)
        app->playPaused = false;
}

void PlayScene::onPause()
{
    VxLayer::onPause();
    if (!manager)
        return;
    endWatch(true);
    // An online game cannot wait for an interrupted player: being paused from outside while it
    // runs counts as giving up, both for the manager here and for the peer.
    if (m_gamemode == MODE_ONLINE && manager->gameRunning) {
        manager->setMyGiveup();
        sendGiveup();
    }
    // A finished match is not paused, as its result screen has to stay usable. If the player had
    // paused already, setPaues returns at once.
    if (manager->state != GST_MATCH_OVER && manager->state != GST_QUEST_OVER && manager->state != GST_RESULT)
        setPaues(true);
}

// --- Back key, quitting, errors ---

PopLayer* PlayScene::makePopup(const char* key)
{
    PopLayer* popup = PopLayer::create();
    if (!popup)
        return nullptr;
    // The key selects the text, and "|" in it marks a line break. The popup is returned without
    // buttons and not yet on any layer, so the caller adds both and checks for null first.
    std::string text = getString(key);
    utils::ReplaceString(text, "|", "\n");
    popup->setMessage(text.c_str());
    return popup;
}

bool PlayScene::onBackKey()
{
    // False leaves the key unhandled: touches are off, the scene is not fully on stage, or a modal
    // layer is already up. The last case also keeps repeated presses from stacking up popups.
    if (!touchesOn() || !isEntered() || isUpLayerExistAndModal())
        return false;
    // Back during watch-again ends the view, no more.
    if (isWatching()) {
        endWatch(true);
        return true;
    }
    float h = 0.0f;
    if (m_gamemode != MODE_ONLINE) {
        const int adHeight = showMidAd(0);
        const float scale = engine::Director::getInstance()->getScaleY();
        // The ad's height comes in screen pixels and is turned into scene units: 120 pixels at a
        // scale of 1.5 make 80. A scale of 0 counts as no ad, which avoids the division.
        h = scale > 0.0f ? static_cast<float>(adHeight) / scale : 0.0f;
    }
    hideAd();
    PopLayer* popup = makePopup("gamegiveup");
    if (!popup)
        return true;
    popup->hide_Back_Btn();
    const float w = popup->getPopSize().width;
    popup->addYesBtn("common/small_yes.png", w * 0.75f, 65.0f, this, callfunc_selector(PlayScene::OnClick_Quit_End));
    popup->addNoBtn("common/small_no.png", w * 0.25f, 65.0f, this, callfunc_selector(PlayScene::OnClick_Quit_Cancel));
    if (engine::Scale9Sprite* panel = popup->getPanel()) {
        if (h != 0.0f) {
            // Hanging the panel by its top edge keeps it 15 units below the ad: with an ad 80 high
            // the edge lies at 800 - 80 - 15 = 705. Without a height, as in any online game, the
            // panel is centred.
            panel->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
            panel->setPosition(240.0f, 800.0f - h - 15.0f);
        } else {
            hideMidAd();
            panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            panel->setPosition(240.0f, 400.0f);
        }
    }
    addLayer(popup, true, POPUP_Z);
    playSound("POP_WARN");
    return true;
}

void PlayScene::OnClick_Quit_End()
{
    hideMidAd();
    // The service is told before the scene goes, so an online match is left and not merely
    // abandoned. Other modes have no one to tell.
    if (m_gamemode == MODE_ONLINE) {
        Json::Value command;
        command["command"] = "leavematch";
        vxPlayGameMessage(command);
    }
    setTouchEnabled(false);
    fadeTo(AppScenes::make(AppScenes::title()), 1.0f);
}

void PlayScene::OnClick_Quit_Cancel()
{
    // Takes away the ad that onBackKey brought up with the question; the match itself was not
    // changed by asking.
    hideMidAd();
}

void PlayScene::onError(std::string message)
{
    std::string text = getString("playgameerror") + "|[" + message + "]";
    // Replaced after joining, so a "|" inside the message breaks the line as well. This is why the
    // popup is built here and not by makePopup, which takes only a text key.
    utils::ReplaceString(text, "|", "\n");
    PopLayer* popup = PopLayer::create();
    if (!popup)
        return;
    popup->setMessage(text.c_str());
    popup->hide_Back_Btn();
    popup->addOkBtn("common/small_ok.png", popup->getPopSize().width / 2, 65.0f, this,
                    callfunc_selector(PlayScene::onErrorEndClicked));
    addLayer(popup, true, POPUP_Z);
    playSound("POP_WARN");
}

void PlayScene::onErrorEndClicked()
{
    // Also reached when the player answers no to the unanswered-ping question. Touches go off
    // first, so nothing can be pressed during the one-second fade.
    setTouchEnabled(false);
    fadeTo(AppScenes::make(AppScenes::title()), 1.0f);
}
