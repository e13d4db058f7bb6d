/*
 * Builds the title's main screen, side panel and option panel once in init(), then keeps their
 * buttons in step with the sign-in and session state. Buttons made by addButton() are listed in
 * m_buttons, and the refresh methods find them by tag, passing over those that could not be
 * created. Entering and leaving the stage maintain a count of titles on stage, which decides
 * AppManager's titleShowing when one title replaces another. The sign-in callbacks only trigger a
 * refresh from AppManager's flags, and two scene-free helpers at the end compare strings and
 * choose the help page.
 */
#include "scenes/TitleScene.h"

#include "scenes/TitleSettings.h"

#include "ui/ImageDownloader.h"
#include "ui/PopLayer.h"
#include "ui/TouchSprite.h"

#include "app/AppManager.h"
#include "app/VarList.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

#include "host/HostBridge.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr const char* CROSS_IMAGE = "title/callhome.png";
constexpr float OPTION_WIDTH = 400.0f;
// Tall enough for the hints button above the sound bar.
constexpr float OPTION_HEIGHT = 530.0f;
// The record line's width, centred on the option panel clear of its close button.
constexpr float RECORD_WIDTH = 290.0f;
// The order matters: main buttons sit at addButton()'s default of 10, the backdrop at 50 covers
// them, and the panels at 60 and 70 stay above the backdrop.
constexpr int Z_BACKDROP = 50;
constexpr int Z_SIDE_PANEL = 60;
constexpr int Z_OPTION_PANEL = 70;

// A disabled picture for the side panel's service buttons: the same file, greyed.
engine::Sprite* greyedCopy(const char* picture)
{
    // A second sprite is needed because opacity and tint belong to the sprite; greying the
    // button's own picture would change its enabled look too.
    engine::Sprite* sprite = engine::Sprite::create(picture);
    if (sprite) {
        sprite->setOpacity(128);
        sprite->setColor(engine::Color3B(120, 120, 120));
    }
    return sprite;
}

} // namespace

int TitleScene::s_titlesOnStage = 0;

engine::Scene* TitleScene::scene()
{
    return sceneWith(create());
}

TitleScene* TitleScene::create()
{
    return engine::autoreleaseIfInit(new TitleScene());
}

TitleScene::~TitleScene()
{
    ImageDownloader::setNowArrayNoAvailable();
    // True only if onExit() has not run since the last onEnter(); onExit() clears the flag, so one
    // entry is never taken off the count twice.
    if (m_onStage)
        --s_titlesOnStage;
    hideMidAd();
    unscheduleAllCallbacks();
    if (m_waitingPopup)
        m_waitingPopup->release();
    // Asks for an existing manager only, so that tearing down a title does not bring a new one to
    // life.
    if (AppManager* manager = AppManager::sharedAppManagerIfExists())
        manager->removeVxPlayGameListener(this);
}

// The build methods must come before the refreshes: getButton() finds only buttons already
// created, and a refresh passes silently over a missing one. If the base class fails, nothing has
// been built or registered yet.
bool TitleScene::init()
{
    if (!VxLayer::init())
        return false;
    m_sideBarShown = m_sideBarMoving = m_optionShown = m_quitShown = false;
    setTouchMode(TouchMode::ALL_AT_ONCE);
    setTouchEnabled(true);
    setBackKeyEnabled(true);

    buildMainScreen();
    buildSidePanel();
    buildOptionPanel();
    showSoundBar();

    AppManager* manager = AppManager::sharedAppManager();
    manager->addVxPlayGameListener(this);
    manager->titleShowing = true;

    if (TouchSprite* cross = getButton(TAG_CROSS_LINK))
        cross->setVisible(true);
    if (TouchSprite* more = getButton(TAG_MORE_GAMES))
        more->setVisible(false);
    checkGoogleLogin();
    VarList* vars = VarList::getInstance();
    vars->setCrossOn(true);
    vars->setCross_Svr_OK(0);
    // Entry 0 gets the bundled picture's path as image and as link. This has to precede the
    // tracker call below, which reports the image path of entry 0.
    vars->setCross_ImgUrl(CROSS_IMAGE, 0);
    vars->setCross_Link(CROSS_IMAGE, 0);
    manager->crossButtonOn = true;

    sendTrackerInfo("TITLE", "GVELKORALINK", "VIEW", vars->getCross_ImgUrl(0), 0);
    // Run again because the cross link's visibility depends on VarList's cross flag and
    // crossButtonOn, both written since the first call.
    checkGoogleLogin();
    checkFacebook();
    sendTrackerScreenInfo("TITLE");
    return true;
}

// Creates a button, places it in its parent's coordinates and lists it in m_buttons. Gives null
// when the parent is missing or the picture yields no button, so callers test the result before
// using it. The list holds plain pointers: a button removed from its parent must leave the list as
// well.
TouchSprite* TitleScene::addButton(engine::Node* parent, const char* picture, float x, float y, int tag,
                                   SEL_ClickHandler handler, int zOrder)
{
    if (!parent)
        return nullptr;
    TouchSprite* button = TouchSprite::create(picture, nullptr, nullptr, this, handler);
    if (!button)
        return nullptr;
    button->setSelectedImageAutoCreate();
    button->setPosition(x, y);
    button->setTag(tag);
    parent->addChild(button, zOrder);
    m_buttons.push_back(button);
    return button;
}

// Returns the first match, so tags have to be unique across the screen and both panels. The
// backdrop is built without addButton() and is not in the list; getBackdrop() gives it instead.
TouchSprite* TitleScene::getButton(int tag) const
{
    for (TouchSprite* button : m_buttons)
        if (button->getTag() == tag)
            return button;
    return nullptr;
}

void TitleScene::buildMainScreen()
{
    const SEL_ClickHandler main = click_selector(TitleScene::onClick_Main);
    m_background = engine::Sprite::create("bg/main_bg.png");
    if (m_background) {
        m_background->setPosition(240.0f, 400.0f);
        addChild(m_background, 0);
        if (engine::Sprite* bottom = engine::Sprite::create("bg/main_bottom.png")) {
            bottom->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
            bottom->setPosition(240.0f, 0.0f);
            m_background->addChild(bottom, 1);
        }
    }
    if (engine::Sprite* title = engine::Sprite::create("title/title.png")) {
        title->setPosition(240.0f, 600.0f);
        addChild(title, 5);
    }
    // Children of the background sit in its space, which is the scene's
    // (the background covers the design area from the origin).
    engine::Node* low = m_background ? static_cast<engine::Node*>(m_background) : this;
    addButton(this, "title/main_single.png", 240.0f, 475.0f, TAG_QUEST, main);
    addButton(this, "title/main_two.png", 240.0f, 385.0f, TAG_TWO_PLAYER, main);
    addButton(this, "title/main_multi.png", 240.0f, 295.0f, TAG_ONLINE, main);
    addButton(this, "title/main_leader.png", 340.0f, 205.0f, TAG_LEADERBOARD, main);
    addButton(this, "title/main_achieve.png", 140.0f, 205.0f, TAG_ACHIEVEMENT, main);
    // Shares its place with the more-games button added next, which is hidden at once and kept
    // hidden by checkGoogleLogin(). As a child of the background (z 0) it is drawn below the title
    // picture and the other main buttons.
    addButton(low, CROSS_IMAGE, 240.0f, 115.0f, TAG_CROSS_LINK, main);
    if (TouchSprite* more = addButton(this, "title/main_more.png", 240.0f, 115.0f, TAG_MORE_GAMES, main))
        more->setVisible(false);
    addButton(this, "common/main_back.png", 45.0f, 701.0f, TAG_BACK, main);
    addButton(this, "title/main_option.png", 437.0f, 701.0f, TAG_OPTION, main);
    addButton(low, "title/more_btn.png", 40.0f, 30.0f, TAG_SMALL_MORE_GAMES, main);
    addButton(this, "title/main_control.png", 445.0f, 30.0f, TAG_SIDE_PANEL, main);
    addButton(this, "title/main_comment.png", 349.0f, 30.0f, TAG_RATE, main);
    addButton(this, "title/main_share.png", 131.0f, 30.0f, TAG_SHARE, main);

    // The social page and the video channel share a place and take turns,
    // one per visit to the title.
    AppManager* manager = AppManager::sharedAppManager();
    // The flag is read and then stored inverted: with true, this title shows the video channel and
    // the next one built shows the social page. It changes per built title, so the same scene
    // coming back on stage keeps its button.
    bool video = manager->getYoutubeShowOn();
    manager->setYoutubeShowOn(!video);
    if (TouchSprite* social = addButton(this, "title/facebook_btn.png", 240.0f, 30.0f, TAG_SOCIAL_PAGE, main))
        social->setVisible(!video);
    if (TouchSprite* channel = addButton(this, "title/youtube_btn.png", 240.0f, 30.0f, TAG_VIDEO_CHANNEL, main))
        channel->setVisible(video);

    // The backdrop's picture is an empty 480 x 800 sprite (its hit area); the
    // dimming is a colour layer under it, which the drawing backend shows.
    if (engine::Sprite* area = engine::Sprite::create()) {
        area->setTextureRect(engine::Rect(0, 0, 480, 800));
        area->setColor(engine::Color3B::BLACK());
        area->setOpacity(64);
        m_backdropButton =
            TouchSprite::createWithSprites(area, nullptr, nullptr, this, click_selector(TitleScene::onClick_Backdrop));
        if (m_backdropButton) {
            // Stored only once a button has taken the sprite; without a button nothing would keep
            // it alive and the pointer would dangle.
            m_backdrop = area;
            if (engine::LayerColor* shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, 64), 480, 800))
                m_backdropButton->addChild(shade, -40);
            m_backdropButton->setPosition(240.0f, 400.0f);
            m_backdropButton->setTag(TAG_BACKDROP);
            m_backdropButton->setVisible(false);
            addChild(m_backdropButton, Z_BACKDROP);
        }
    }
}

void TitleScene::buildSidePanel()
{
    m_sidePanel = engine::Sprite::create("title/sub_bg.png");
    // Without the panel picture its buttons are not made either, and getButton() gives null for
    // their tags.
    if (!m_sidePanel)
        return;
    m_sidePanel->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    // Starts at x 480, just past the right edge of the 480-unit wide design area; opening moves it
    // to 131, which leaves 349 units of it in view.
    m_sidePanel->setPosition(SIDE_CLOSED_X, SIDE_Y);
    // Lets the panel's opacity reach its buttons, so that fading the panel fades them along with
    // it.
    m_sidePanel->setCascadeOpacityEnabled(true);
    addChild(m_sidePanel, Z_SIDE_PANEL);

    struct Entry
    {
        const char* picture;
        float y;
        int tag;
    };
    const SEL_ClickHandler side = click_selector(TitleScene::onClick_Side);
    const Entry services[] = {
        {"title/sub_multi000.png", 533.0f, TAG_SIDE_ONLINE},
        {"title/sub_achieve000.png", 443.0f, TAG_SIDE_ACHIEVEMENT},
        {"title/sub_leader000.png", 353.0f, TAG_SIDE_LEADERBOARD},
        {"title/sub_invite000.png", 263.0f, TAG_SIDE_INVITE},
        {"title/sub_view000.png", 173.0f, TAG_SIDE_INVITATIONS},
    };
    // These five need a signed-in player. checkGoogleLogin() disables them otherwise, and the
    // greyed picture set here is what then shows.
    for (const Entry& entry : services)
        if (TouchSprite* button = addButton(m_sidePanel, entry.picture, 170.0f, entry.y, entry.tag, side))
            button->setDisabledImage(greyedCopy(entry.picture));
    // Sign-in and sign-out occupy the same spot; checkGoogleLogin() shows exactly one of them.
    addButton(m_sidePanel, "title/sub_signin000.png", 170.0f, 60.0f, TAG_SIGN_IN, side);
    addButton(m_sidePanel, "title/sub_signout000.png", 170.0f, 60.0f, TAG_SIGN_OUT, side);

    m_sidePanel->setOpacity(0);
    m_sidePanel->setVisible(false);
}

void TitleScene::buildOptionPanel()
{
    // A nine-part picture: only the 6 x 6 middle starting at 21, 21 stretches both ways, so the
    // corners keep their size when the panel is made 400 x 530.
    m_optionPanel = engine::Scale9Sprite::create(PopLayer::PANEL_PICTURE, engine::Rect(21, 21, 6, 6));
    if (!m_optionPanel)
        return;
    m_optionPanel->setPreferredSize(engine::Size(OPTION_WIDTH, OPTION_HEIGHT));
    m_optionPanel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_optionPanel->setPosition(240.0f, 400.0f);
    m_optionPanel->setCascadeOpacityEnabled(true);
    addChild(m_optionPanel, Z_OPTION_PANEL);

    const SEL_ClickHandler option = click_selector(TitleScene::onClick_Option);
    // Children are placed from the panel's lower left corner, so the close button lands at 374,
    // 504 within the panel.
    addButton(m_optionPanel, PopLayer::CLOSE_PICTURE, OPTION_WIDTH - 26.0f, OPTION_HEIGHT - 26.0f, TAG_OPTION_CLOSE,
              option);
    addButton(m_optionPanel, "title/bar_soundon.png", 200.0f, 350.0f, TAG_SOUND_ON_BAR, option);
    addButton(m_optionPanel, "title/bar_soundoff.png", 200.0f, 350.0f, TAG_SOUND_OFF_BAR, option);
    addButton(m_optionPanel, "title/bar_info.png", 200.0f, 270.0f, TAG_HELP, option);
    // Both buttons share one place; checkFacebook() shows the one that fits the session state.
    addButton(m_optionPanel, "title/login.png", 200.0f, 170.0f, TAG_SOCIAL_SIGN_IN, option);
    addButton(m_optionPanel, "title/logout.png", 200.0f, 170.0f, TAG_SOCIAL_SIGN_OUT, option);
    // The "off" picture serves as the disabled image, so checkFacebook() switches to it simply by
    // disabling the button while no session is open.
    if (TouchSprite* posting = addButton(m_optionPanel, "title/postingon.png", 200.0f, 90.0f, TAG_POSTING, option))
        if (engine::Sprite* off = engine::Sprite::create("title/postingoff.png"))
            posting->setDisabledImage(off);
    if (TouchSprite* hints = addButton(m_optionPanel, "title/bar_hints.png", 200.0f, 430.0f, TAG_HINTS_AGAIN, option))
        hints->setDisabledImage(greyedCopy("title/bar_hints.png"));

    // Two characters of BUILD_TAG from index 1 follow the version: "RUDE" gives "UD", hence "Ver
    // 1.3.6UD". An empty BUILD_TAG would make substr() throw.
    std::string version = std::string(VERSION_TEXT) + std::string(BUILD_TAG).substr(1, 2);
    m_versionLabel = engine::Label::create(version, "", 18.0f);
    if (m_versionLabel) {
        m_versionLabel->setColor(engine::Color3B::BLACK());
        m_versionLabel->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
        m_versionLabel->setPosition(21.0f, 21.0f);
        m_optionPanel->addChild(m_versionLabel, 10);
    }
    // The player's record, above the sound bar and left of the close button
    // (two lines at most); filled when the panel opens.
    m_recordLabel = engine::Label::create("", "", 16.0f, RECORD_WIDTH, engine::TextHAlignment::CENTER);
    if (m_recordLabel) {
        m_recordLabel->setColor(engine::Color3B(70, 45, 20));
        m_recordLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        // Centred on 200 with a width of 290, the text covers x 55 to 345, short of the close
        // button's centre at 374.
        m_recordLabel->setPosition(200.0f, OPTION_HEIGHT - 38.0f);
        m_optionPanel->addChild(m_recordLabel, 10);
    }
    m_optionPanel->setVisible(false);
}

void TitleScene::onEnter()
{
    VxLayer::onEnter();
    // Registered once, also when the scene comes back on stage.
    if (AppManager* manager = AppManager::sharedAppManagerIfExists()) {
        // init() has already added this scene, so adding without removing first would list it
        // twice on the first entry.
        manager->removeVxPlayGameListener(this);
        manager->addVxPlayGameListener(this);
    }
    // The flag pairs each increment with one decrement, made by onExit() or, failing that, by the
    // destructor.
    if (!m_onStage) {
        m_onStage = true;
        ++s_titlesOnStage;
    }
    if (AppManager* manager = AppManager::sharedAppManagerIfExists()) {
        manager->titleShowing = true;
        manager->playMenuMusic();
    }
    checkVarVersion();
    // Covers the enter transition; onEnterTransitionDidFinish() hides the advert again before the
    // cross-promotion popups.
    showAd(0);
}

void TitleScene::onEnterTransitionDidFinish()
{
    VxLayer::onEnterTransitionDidFinish();
    m_enterFinished = true;
    // The advert comes back once the cross-promotion popups are done.
    hideAd();
    showCrossPopup();
}

void TitleScene::onExitTransitionDidStart()
{
    m_enterFinished = false;
    VxLayer::onExitTransitionDidStart();
}

void TitleScene::onExit()
{
    // Pictures still downloading are stored but no longer placed here.
    ImageDownloader::setNowArrayNoAvailable();
    // Cleared here as well, in case the scene leaves without onExitTransitionDidStart() having
    // been called.
    m_enterFinished = false;
    if (m_onStage) {
        m_onStage = false;
        --s_titlesOnStage;
    }
    // A title replacing this one through a transition is on stage already.
    if (AppManager* manager = AppManager::sharedAppManagerIfExists()) {
        manager->removeVxPlayGameListener(this);
        // Needs the count already lowered above. When another title fades in, its onEnter() has
        // raised the count to 2 and this exit leaves 1, so the flag stays true; when a different
        // screen follows, the count is 0 and the flag goes false.
        manager->titleShowing = s_titlesOnStage > 0;
        // A room formed for a match this title will not start: leave it, so
        // the opponent is told instead of waiting for this player.
        if (manager->roomPending && !m_matchStarting)
            sendCommand("leavematch");
        // Dropped either way: the room has been left, or the handshake has started its match. A
        // flag left standing would make a later title's exit send "leavematch" for a room already
        // dealt with.
        manager->roomPending = false;
    }
    VxLayer::onExit();
}

// --- Game-service listener ---

void TitleScene::onLoginSuccess()
{
    // The four sign-in and sign-out results share this refresh. It reads AppManager's signedIn
    // flag rather than trusting which callback came, so a failed sign-out still shows the player
    // as signed in. It can also bring touches back before a request's waiting time is over.
    checkGoogleLogin();
}

void TitleScene::onLoginFail()
{
    checkGoogleLogin();
}

void TitleScene::onLogoutSuccess()
{
    checkGoogleLogin();
}

void TitleScene::onLogoutFail()
{
    checkGoogleLogin();
}

void TitleScene::onInvited()
{
    checkGoogleInvite();
}

void TitleScene::checkGoogleLogin()
{
    AppManager* manager = AppManager::sharedAppManager();
    // The link shows only while both the app's switch and VarList's flag are on.
    if (TouchSprite* cross = getButton(TAG_CROSS_LINK))
        cross->setVisible(manager->crossButtonOn && VarList::getInstance()->getCrossOn());
    if (TouchSprite* more = getButton(TAG_MORE_GAMES))
        more->setVisible(false);

    bool signedIn = manager->signedIn;
    if (TouchSprite* signIn = getButton(TAG_SIGN_IN))
        signIn->setVisible(!signedIn);
    if (TouchSprite* signOut = getButton(TAG_SIGN_OUT))
        signOut->setVisible(signedIn);
    // Only the side panel's services are disabled here; ONLINE, the leaderboard and the
    // achievements on the main screen stay enabled when signed out.
    for (int tag : {TAG_SIDE_ONLINE, TAG_SIDE_LEADERBOARD, TAG_SIDE_ACHIEVEMENT, TAG_SIDE_INVITE, TAG_SIDE_INVITATIONS})
        if (TouchSprite* button = getButton(tag))
            button->setEnabled(signedIn);
    // A sign-in result can arrive while a popup is open. Switching touches on then would let the
    // title react underneath the modal layer, so they stay as they are.
    if (!isUpLayerExistAndModal())
        setTouchEnabled(true);
}

// Asks for the session state once and applies it to all three buttons, so they cannot disagree.
// Each is tested for null, since none exists if the option panel could not be built.
void TitleScene::checkFacebook()
{
    bool open = isSessionOpened();
    if (TouchSprite* signIn = getButton(TAG_SOCIAL_SIGN_IN))
        signIn->setVisible(!open);
    if (TouchSprite* signOut = getButton(TAG_SOCIAL_SIGN_OUT))
        signOut->setVisible(open);
    if (TouchSprite* posting = getButton(TAG_POSTING))
        posting->setEnabled(open);
}

// Accepts at most one invitation per call, the one that came with the sign-in first; if both flags
// are set, the other stays pending for the next call. Each flag is cleared before its command goes
// out, so the same invitation is not accepted twice.
bool TitleScene::checkGoogleInvite()
{
    AppManager* manager = AppManager::sharedAppManager();
    if (manager->loginInvited) {
        manager->loginInvited = false;
        sendCommand("gcminviteedok");
        return true;
    }
    if (manager->invited) {
        manager->invited = false;
        sendCommand("googleinviteedok");
        return true;
    }
    return false;
}

// --- Helpers without a scene ---

bool TitleScene::strCompareLeftBig(const char* left, const char* right)
{
    // A null string counts as empty, which makes the shorter length 0 and the result false.
    if (!left)
        left = "";
    if (!right)
        right = "";
    std::size_t shorter = std::min(std::strlen(left), std::strlen(right));
    for (std::size_t i = 0; i < shorter; ++i) {
        // Compared as unsigned so that bytes above 127 rank after ASCII whether or not plain char
        // is signed.
        auto l = static_cast<unsigned char>(left[i]);
        auto r = static_cast<unsigned char>(right[i]);
        // The first difference decides: "1.3.7" against "1.3.6" differs at index 4, where '7' is
        // greater than '6', so the result is true; swapped, it is false.
        if (l != r)
            return l > r;
    }
    // Reached when one string begins with the other or both are equal: "1.3" against "1.3.6" gives
    // true in either order, and so do two equal strings that are not empty.
    return shorter != 0;
}

// Only the first two characters count, in any case: "KO-kr" becomes "ko" and gets the Korean page.
// An empty or one-letter language matches neither prefix and gets the general page.
std::string TitleScene::helpPageAddress(const std::string& language)
{
    std::string prefix = language.substr(0, 2);
    // The cast to unsigned char is required, as std::tolower() is undefined for negative values
    // other than EOF.
    for (char& c : prefix)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (prefix == "ko")
        return TitleSettings::HELP_URL_KO;
    if (prefix == "ja")
        return TitleSettings::HELP_URL_JA;
    return TitleSettings::HELP_URL;
}
