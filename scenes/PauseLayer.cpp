/*
 * Builds the dimmed pause menu and carries out its buttons on the play scene it was given.
 * Continue and the back key go straight to OnClick_Hide_End, which resumes the match and takes the
 * layer off. Menu and retry first ask through a popup, whose yes calls quitToTitle or gameRetry. A
 * timer set by startPauseWatch ends an online match that stays paused too long. The match is
 * reached through m_playScene, so setPlayScene must come before these actions; without a scene
 * they leave the match alone.
 */
#include "scenes/PauseLayer.h"

#include "scenes/PlayScene.h"

#include "match/GameManager.h"

#include "ui/ClickRule.h"
#include "ui/PopLayer.h"
#include "ui/TouchSprite.h"

#include "app/AppManager.h"
#include "app/utils.h"

#include "host/HostBridge.h"

namespace {

// Starting, stopping and querying the watch all go by this one key.
constexpr const char* PAUSE_WATCH_KEY = "pauseWatch";

} // namespace

PauseLayer* PauseLayer::create()
{
    return engine::autoreleaseIfInit(new PauseLayer());
}

PauseLayer::~PauseLayer()
{
    // The watch's lambda holds a bare this, so it must be gone before the layer is.
    stopPauseWatch();
}

bool PauseLayer::init()
{
    if (!VxLayer::initWithColor(engine::Color4B(0, 0, 0, 128)))
        return false;
    setTouchEnabled(true);
    setBackKeyEnabled(true);
    // The two sound buttons share one place, and visibility decides which of them the player sees.
    // Without an AppManager the sound counts as off.
    m_soundOn = addButton("title/bar_soundon.png", 510.0f, click_selector(PauseLayer::OnClick_Sound));
    m_soundOff = addButton("title/bar_soundoff.png", 510.0f, click_selector(PauseLayer::OnClick_Sound));
    m_menu = addButton("common/bar_menu.png", 430.0f, click_selector(PauseLayer::OnClick_Menu));
    m_retry = addButton("common/bar_retry.png", 350.0f, click_selector(PauseLayer::OnClick_Retry));
    m_continue = addButton("common/bar_continue.png", 270.0f, click_selector(PauseLayer::OnClick_Continue));
    AppManager* app = AppManager::sharedAppManagerIfExists();
    const bool on = app && app->getSoundOn();
    if (m_soundOn)
        m_soundOn->setVisible(on);
    if (m_soundOff)
        m_soundOff->setVisible(!on);
    return true;
}

TouchSprite* PauseLayer::addButton(const char* picture, float y, SEL_ClickHandler handler)
{
    TouchSprite* button = TouchSprite::create(picture, nullptr, nullptr, this, handler);
    // If the picture cannot be loaded, a bare 300 x 60 sprite takes its place, so the menu entry
    // still has an area to tap.
    if (!button) {
        engine::Sprite* plain = engine::Sprite::create();
        if (plain)
            plain->setTextureRect(engine::Rect(0.0f, 0.0f, 300.0f, 60.0f));
        button = TouchSprite::createWithSprites(plain, nullptr, nullptr, this, handler);
    }
    if (!button)
        return nullptr;
    button->setSelectedImageAutoCreate();
    button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    button->setPosition(240.0f, y);
    addChild(button);
    return button;
}

bool PauseLayer::OnClick_Sound(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside)
{
    const ClickRule click(isTouchEnabled(), phase, inside);
    if (!click.due())
        return click.claims();
    AppManager* app = AppManager::sharedAppManagerIfExists();
    if (!app)
        return false;
    // The sender is matched with the current setting, so a button acts only when it is the one
    // that fits: the on button while sound is on, the off button while it is off.
    if (app->getSoundOn() && sender == m_soundOn) {
        app->setSoundOn(false);
        app->setMusicOn(false);
        m_soundOn->setVisible(false);
        if (m_soundOff)
            m_soundOff->setVisible(true);
    } else if (!app->getSoundOn() && sender == m_soundOff) {
        app->setSoundOn(true);
        app->setMusicOn(true);
        if (m_soundOn)
            m_soundOn->setVisible(true);
        m_soundOff->setVisible(false);
        // Played after the sound is switched on, so that the click can be heard. Switching off
        // plays none.
        app->playSoundEffect("BTN_CLICK");
    }
    return false;
}

void PauseLayer::ask(const char* key, SEL_CallFunc yes)
{
    PopLayer* popup = PopLayer::create();
    if (!popup)
        return;
    AppManager* app = AppManager::sharedAppManagerIfExists();
    const char* raw = app ? app->getstringData(key) : nullptr;
    std::string text = raw ? raw : "";
    // The string table marks a line break with a bar.
    utils::ReplaceString(text, "|", "\n");
    popup->setMessage(text.c_str());
    popup->hide_Back_Btn();
    // The buttons sit at the quarters of the popup: with a width of 400, No would be at 100 and
    // Yes at 300.
    const float w = popup->getPopSize().width;
    popup->addYesBtn("common/small_yes.png", w * 0.75f, 65.0f, this, yes);
    // No only closes the popup.
    popup->addNoBtn("common/small_no.png", w * 0.25f, 65.0f, nullptr, nullptr);
    addLayer(popup, true, 0);
}

bool PauseLayer::OnClick_Menu(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside)
{
    const ClickRule click(isTouchEnabled(), phase, inside);
    if (!click.due())
        return click.claims();
    if (AppManager* app = AppManager::sharedAppManagerIfExists())
        app->playSoundEffect("BTN_CLICK");
    ask("gamegiveup", callfunc_selector(PauseLayer::quitToTitle));
    return false;
}

bool PauseLayer::OnClick_Retry(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside)
{
    const ClickRule click(isTouchEnabled(), phase, inside);
    if (!click.due())
        return click.claims();
    if (AppManager* app = AppManager::sharedAppManagerIfExists())
        app->playSoundEffect("BTN_CLICK");
    ask("gameretry", callfunc_selector(PauseLayer::gameRetry));
    return false;
}

bool PauseLayer::OnClick_Continue(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside)
{
    const ClickRule click(isTouchEnabled(), phase, inside);
    if (!click.due())
        return click.claims();
    if (AppManager* app = AppManager::sharedAppManagerIfExists())
        app->playSoundEffect("BTN_CLICK");
    OnClick_Hide_End();
    return false;
}

bool PauseLayer::onBackKey()
{
    // With touches off the key is not taken and the match stays paused.
    if (!isTouchEnabled())
        return false;
    OnClick_Hide_End();
    return true;
}

void PauseLayer::OnClick_Hide_End()
{
    // The scene removes this layer from its stack; keep it alive meanwhile.
    retain();
    // Stopped first, so the time limit cannot strike a match that has been resumed. This and
    // hiding the ad also happen when no scene is set.
    stopPauseWatch();
    if (m_playScene) {
        m_playScene->setPaues(false);
        m_playScene->removeLayer(this);
    }
    hideAd();
    release();
}

void PauseLayer::startPauseWatch()
{
    schedule([this](float dt) { pauseCheckTimer(dt); }, PAUSE_WATCH_S, PAUSE_WATCH_KEY);
}

void PauseLayer::stopPauseWatch()
{
    unschedule(PAUSE_WATCH_KEY);
}

bool PauseLayer::isPauseWatchRunning() const
{
    return isScheduled(PAUSE_WATCH_KEY);
}

void PauseLayer::pauseCheckTimer(float)
{
    // The schedule repeats, so stopping it on the first call makes the watch fire once.
    stopPauseWatch();
    // Only an online match has a time limit; in the other modes the call ends here and the pause
    // goes on.
    if (!m_playScene || PlayScene::m_gamemode != MODE_ONLINE)
        return;
    std::string text;
    if (AppManager* app = AppManager::sharedAppManagerIfExists())
        text = app->getstringData("pausegametimeerror");
    utils::ReplaceString(text, "|", "\n");
    toast(text.c_str());
    // The play scene sends "leavematch", turns its touches off and fades to the title.
    m_playScene->OnClick_Quit_End();
}

void PauseLayer::quitToTitle()
{
    if (m_playScene)
        m_playScene->OnClick_Quit_End();
}

void PauseLayer::gameRetry()
{
    // Kept in a local because closing the pause may let go of this layer. After OnClick_Hide_End
    // the code uses only this local and the static game mode, no members.
    PlayScene* scene = m_playScene;
    if (!scene)
        return;
    scene->cancelBanner();
    scene->hideEffectLayer();
    OnClick_Hide_End();
    GameManager* match = scene->getManager();
    if (!match)
        return;
    // Retry differs by mode. A quest is stopped and ended through endQuest(false), a two-player
    // game is stopped and set up again in place, and online it counts as giving up: noted in the
    // match first, then sent by the scene.
    switch (PlayScene::m_gamemode) {
    case MODE_QUEST:
        match->stopGame();
        match->endQuest(false);
        break;
    case MODE_TWO_PLAYER:
        match->stopGame();
        match->initGame();
        break;
    case MODE_ONLINE:
        match->setMyGiveup();
        scene->sendGiveup();
        break;
    default:
        break;
    }
}
