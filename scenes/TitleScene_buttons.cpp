// TitleScene: which buttons may act under the panels, and what each does.
#include "scenes/TitleScene.h"

#include "scenes/MatchChooser.h"
#include "scenes/TitleDestinations.h"
#include "scenes/TitleSettings.h"

#include "ui/ClickRule.h"
#include "ui/TouchSprite.h"

#include "app/AppManager.h"
#include "app/vxPlayGameMessage.h"

#include "engine/Director.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Touch.h"
#include "engine/TransitionFade.h"

#include "host/HostBridge.h"

namespace {

constexpr const char* REQUEST_WAIT_KEY = "TitleScene::requestWait";

// Uses the accessor that may return null, so without a manager the click is skipped instead of a
// manager being required.
void playClick()
{
    if (AppManager* manager = AppManager::sharedAppManagerIfExists())
        manager->playSoundEffect("BTN_CLICK");
}

void trackMain(const char* item)
{
    sendTrackerInfo("TITLE", "MAIN", "SELECT", item, 0);
}

void trackSide(const char* item)
{
    sendTrackerInfo("TITLE", "SIDEBAR", "SELECT", item, 0);
}

// Both ends are exclusive: 101 and 199 pass, 100 and 200 do not. panelsAllow() picks its rule from
// the number alone, so a button placed in the side panel needs a tag inside this range.
bool isSidePanelTag(int tag)
{
    return tag > 100 && tag < 200;
}

// There is no upper limit: 201 passes, while 200 belongs to neither range and falls through to the
// main-screen rules.
bool isOptionPanelTag(int tag)
{
    return tag > 200;
}

// Main-screen buttons that also serve while the side panel is open.
bool servesSidePanel(int tag)
{
    switch (tag) {
    case TitleScene::TAG_QUEST:
    case TitleScene::TAG_TWO_PLAYER:
    case TitleScene::TAG_ONLINE:
    case TitleScene::TAG_LEADERBOARD:
    case TitleScene::TAG_ACHIEVEMENT:
        return true;
    default:
        return false;
    }
}

} // namespace

// Decides from the tag and the three panel flags. The backdrop is matched by name before the
// ranges, so its number can't put it under a panel's rule. Each branch demands that the side panel
// is not moving, so no button acts during a slide. With the side panel open and still, tag 150 is
// allowed and tag 250 is not; with just the option panel open it is the other way round.
bool TitleScene::panelsAllow(int tag) const
{
    if (tag == TAG_BACKDROP)
        return (m_sideBarShown || m_optionShown) && !m_sideBarMoving;
    if (isSidePanelTag(tag))
        return m_sideBarShown && !m_sideBarMoving;
    if (isOptionPanelTag(tag))
        return m_optionShown && !m_sideBarShown && !m_sideBarMoving;
    if (servesSidePanel(tag))
        return !m_sideBarMoving && !m_optionShown;
    return !m_sideBarShown && !m_sideBarMoving && !m_optionShown;
}

// Shared end of the four click handlers. The permission is worked out afresh for each phase, so a
// panel that starts to move between press and release changes the answer for the release. The rule
// object is built before the action runs, because the action may itself turn touches off or open a
// panel.
bool TitleScene::clickOn(int tag, tagCLICK_EVENT_ID phase, bool inside)
{
    const ClickRule click(isTouchEnabled() && panelsAllow(tag), phase, inside);
    if (click.due())
        performAction(tag);
    return click.claims();
}

// Only the start of a touch is tested against the side panel; later phases go straight to
// clickOn(). Without a touch object the position test is skipped.
bool TitleScene::onClick_Main(engine::Ref*, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside)
{
    // Where the open side panel covers a main button, the panel is on top.
    if (phase == CLICK_BEGAN && touch && m_sideBarShown && inSidePanel(convertToNodeSpace(touch->getLocation())))
        return false;
    return clickOn(tag, phase, inside);
}

bool TitleScene::onClick_Side(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int tag, bool inside)
{
    return clickOn(tag, phase, inside);
}

bool TitleScene::onClick_Option(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int tag, bool inside)
{
    return clickOn(tag, phase, inside);
}

bool TitleScene::onClick_Backdrop(engine::Ref*, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside)
{
    // The backdrop covers the screen: a touch on an open panel belongs to the
    // panel (its buttons, the swipe), not to the backdrop.
    if (phase == CLICK_BEGAN && touch) {
        // The point is converted to this node's coordinates, the form inSidePanel() expects.
        engine::Vec2 point = convertToNodeSpace(touch->getLocation());
        if (m_sideBarShown && inSidePanel(point))
            return false;
        if (m_optionShown && m_optionPanel && m_optionPanel->getBoundingBox().containsPoint(point))
            return false;
    }
    return clickOn(tag, phase, inside);
}

// Runs the action of a tag that clickOn() has already let through, so panel state is not checked
// again here. A tag without a case still plays the click and then does nothing.
void TitleScene::performAction(int tag)
{
    // Sound switches play the click themselves (or not at all).
    if (tag != TAG_SOUND_ON_BAR && tag != TAG_SOUND_OFF_BAR)
        playClick();
    AppManager* manager = AppManager::sharedAppManager();
    switch (tag) {
    case TAG_QUEST:
        startQuest();
        break;
    case TAG_TWO_PLAYER:
        showMatchChooser();
        break;
    case TAG_ONLINE:
        // The flag only selects the tracker label; both buttons start the same kind of match.
        startOnline(false);
        break;
    case TAG_SIDE_ONLINE:
        startOnline(true);
        break;
    case TAG_LEADERBOARD:
    case TAG_ACHIEVEMENT:
    case TAG_SIDE_LEADERBOARD:
    case TAG_SIDE_ACHIEVEMENT:
    case TAG_SIDE_INVITE:
    case TAG_SIDE_INVITATIONS:
        gameServiceAction(tag);
        break;
    case TAG_SIGN_IN:
        // Touches go off before the command is sent, so a second tap can't send it again during
        // the wait.
        waitForRequest();
        sendCommand("googlelogin");
        break;
    case TAG_SIGN_OUT:
        waitForRequest();
        sendCommand("googlelogout");
        break;
    case TAG_SIDE_PANEL:
        trackMain("GOOGLEGAME");
        showGplus();
        break;
    case TAG_RATE:
        trackMain("REVIEW");
        gomyapp();
        break;
    case TAG_SHARE:
        trackMain("SHARED");
        goshare();
        break;
    case TAG_SOCIAL_PAGE:
        trackMain("FACEBOOK");
        openUrl(TitleSettings::SOCIAL_PAGE_URL);
        break;
    case TAG_VIDEO_CHANNEL:
        goVelkoraYouTube();
        break;
    case TAG_MORE_GAMES:
    case TAG_SMALL_MORE_GAMES:
        trackMain("MAIN_CALLSHOP");
        moreGames();
        break;
    case TAG_CROSS_LINK:
        crossLink();
        break;
    case TAG_OPTION:
        showOption();
        break;
    case TAG_BACK:
        showQuitDialog();
        break;
    case TAG_SOUND_ON_BAR:
        // The "on" switch is the one visible while sound is on, so pressing it turns sound off.
        // The test makes a press that no longer matches the state do nothing.
        if (manager->getSoundOn())
            soundOff();
        break;
    case TAG_SOUND_OFF_BAR:
        if (!manager->getSoundOn())
            soundOn();
        break;
    case TAG_HELP:
        openUrl(helpPageAddress(getDeviceLanguage()));
        break;
    case TAG_SOCIAL_SIGN_IN:
        facebookLogin();
        checkFacebook();
        break;
    case TAG_SOCIAL_SIGN_OUT:
        facebookLogout();
        checkFacebook();
        break;
    case TAG_POSTING:
        facebookPost();
        break;
    case TAG_HINTS_AGAIN:
        showHintsAgain();
        break;
    case TAG_BACKDROP:
        if (m_sideBarShown)
            hideGplus();
        break;
    case TAG_OPTION_CLOSE:
        hideOption();
        break;
    default:
        break;
    }
}

// Touches are turned off first so that no other button can act while the scene changes.
// replaceWith() turns them on again when there is no scene to go to.
void TitleScene::startQuest()
{
    trackMain("MAIN_GAME_STAGE");
    setTouchEnabled(false);
    hideAd();
    const TitleDestinations::Factory& factory = TitleDestinations::stageMap();
    // An unset factory and a factory that returns null end the same way: replaceWith() gets null
    // and the title stays.
    replaceWith(factory ? factory() : nullptr);
}

void TitleScene::showMatchChooser()
{
    AppManager* manager = AppManager::sharedAppManager();
    // The chooser opens on the stored choice. Its callback captures this scene, so it must not be
    // called after the scene is gone.
    MatchChooser* chooser =
        MatchChooser::create(manager->getMatchChoice(), [this](const MatchChoice& choice) { startTwoPlayer(choice); });
    if (chooser)
        addLayer(chooser, true, POPUP_Z);
}

void TitleScene::startTwoPlayer(const MatchChoice& choice)
{
    // Stored before the scene is built, so the next showMatchChooser() starts from this choice
    // even if no game scene opens.
    AppManager::sharedAppManager()->setMatchChoice(choice);
    trackMain("MAIN_GAME_2PLAYER");
    setTouchEnabled(false);
    const TitleDestinations::MatchFactory& factory = TitleDestinations::twoPlayerGame();
    replaceWith(factory ? factory(choice) : nullptr);
}

// Without a sign-in nothing is tracked or sent; the player gets the sign-in popup instead.
// Otherwise touches are blocked, the request goes out and the waiting popup opens. That popup's
// cancel handler sends "leavematch" and gives touches back.
void TitleScene::startOnline(bool fromSidePanel)
{
    if (!AppManager::sharedAppManager()->signedIn) {
        showSignInPopup();
        return;
    }
    if (fromSidePanel)
        trackSide("SIDE_MULTIPLAY");
    else
        trackMain("MAIN_MULTIPLAY");
    waitForRequest();
    sendCommand("startmatch");
    showMatchWaiting();
}

// The main and side buttons of a pair send the same command and differ only in the tracker entry,
// so a change to one command has to be made in both cases.
void TitleScene::gameServiceAction(int tag)
{
    if (!AppManager::sharedAppManager()->signedIn) {
        showSignInPopup();
        return;
    }
    switch (tag) {
    case TAG_LEADERBOARD:
        trackMain("MAIN_LEADERBOARDS");
        sendCommand("googleleaderboard");
        break;
    case TAG_SIDE_LEADERBOARD:
        trackSide("SIDE_LEADERBOARDS");
        sendCommand("googleleaderboard");
        break;
    case TAG_ACHIEVEMENT:
        trackMain("MAIN_ACHIEVEMENTS");
        sendCommand("googleachivement");
        break;
    case TAG_SIDE_ACHIEVEMENT:
        trackSide("SIDE_ACHIEVEMENTS");
        sendCommand("googleachivement");
        break;
    case TAG_SIDE_INVITE:
        trackSide("INVITEFRIEND");
        sendCommand("googleinvite");
        break;
    case TAG_SIDE_INVITATIONS:
        trackSide("INVITATION");
        sendCommand("googleinviteview");
        break;
    default:
        break;
    }
}

void TitleScene::moreGames()
{
    const TitleDestinations::Factory& factory = TitleDestinations::crossPromotion();
    // The scene is built before touches are turned off. If there is none, touches have not been
    // changed and the fallback below runs with the title still usable.
    if (engine::Scene* next = factory ? factory() : nullptr) {
        setTouchEnabled(false);
        replaceWith(next);
        return;
    }
    goGoogleVelkora();
}

// Takes the same route as moreGames(), but records a tracker event when it falls back.
void TitleScene::crossLink()
{
    const TitleDestinations::Factory& factory = TitleDestinations::crossPromotion();
    if (engine::Scene* next = factory ? factory() : nullptr) {
        setTouchEnabled(false);
        replaceWith(next);
        return;
    }
    sendTrackerInfo("TITLE", "GVELKORALINK", "CLICK", "callhome.png", 0);
    goGoogleVelkora();
}

// Sound and music are switched together. The flags must change before showSoundBar(), which reads
// the sound flag to choose the visible switch.
void TitleScene::soundOff()
{
    AppManager* manager = AppManager::sharedAppManager();
    manager->setSoundOn(false);
    manager->setMusicOn(false);
    showSoundBar();
}

void TitleScene::soundOn()
{
    AppManager* manager = AppManager::sharedAppManager();
    manager->setSoundOn(true);
    manager->setMusicOn(true);
    // Music and click are requested after both flags are on, so they run under the new setting.
    // performAction() leaves the click out for this switch, which is why it is played here.
    manager->playMenuMusic();
    showSoundBar();
    playClick();
}

// Both switches follow one flag with opposite values, so when both exist exactly one is visible.
void TitleScene::showSoundBar()
{
    bool on = AppManager::sharedAppManager()->getSoundOn();
    if (TouchSprite* bar = getButton(TAG_SOUND_ON_BAR))
        bar->setVisible(on);
    if (TouchSprite* bar = getButton(TAG_SOUND_OFF_BAR))
        bar->setVisible(!on);
}

// Blocks touches for REQUEST_WAIT_S seconds. The timer ends the wait by itself, so a request that
// gets no reply does not leave the title locked.
void TitleScene::waitForRequest()
{
    setTouchEnabled(false);
    scheduleOnce(
        [this](float) {
            // A popup opened meanwhile keeps the screen below it untouchable.
            if (!isUpLayerExistAndModal())
                setTouchEnabled(true);
        },
        REQUEST_WAIT_S, REQUEST_WAIT_KEY);
}

void TitleScene::sendCommand(const char* command)
{
    Json::Value message(Json::objectValue);
    message["command"] = command;
    vxPlayGameMessage(message);
}

// Callers usually turn touches off before calling, so the null branch has to undo that, except
// while a modal layer is up.
void TitleScene::replaceWith(engine::Scene* next)
{
    if (!next) {
        // Nowhere to go: the title stays usable.
        if (!isUpLayerExistAndModal())
            setTouchEnabled(true);
        return;
    }
    engine::Director* director = engine::Director::getInstance();
    // If the fade can't be created, the scene is replaced directly, so the change still happens
    // without the effect.
    if (engine::TransitionFade* fade = engine::TransitionFade::create(FADE_S, next))
        director->replaceScene(fade);
    else
        director->replaceScene(next);
}
