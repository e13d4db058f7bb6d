#pragma once

#include "app/CrossPromotion.h"

#include "ui/ClickEvent.h"
#include "ui/VxLayer.h"

#include "app/MatchChoice.h"
#include "app/VxPlayGameListener.h"

#include "engine/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Label;
class Node;
class Scale9Sprite;
class Scene;
class Sprite;
class Touch;
} // namespace engine

class PopLayer;
class TouchSprite;

// The main menu: quest, two-player and online play, the game service's
// boards, a side panel with its functions (slides in from the right, closes
// with a swipe), an option panel (sound, help, social network) and the quit
// dialog. On stage it shows the entry popups (update, notice, invitation).
// Coordinates are design units, origin lower left. Main thread only.
class TitleScene : public VxLayer, public VxPlayGameListener
{
public:
    // Button tags; every button's action is chosen by its tag.
    enum ButtonTag : int
    {
        // Main screen.
        TAG_QUEST = 1,
        TAG_TWO_PLAYER,
        TAG_ONLINE,
        TAG_LEADERBOARD,
        TAG_ACHIEVEMENT,
        TAG_CROSS_LINK,
        TAG_MORE_GAMES,
        TAG_BACK,
        TAG_OPTION,
        TAG_SMALL_MORE_GAMES,
        TAG_SIDE_PANEL,
        TAG_RATE,
        TAG_SHARE,
        TAG_SOCIAL_PAGE,
        TAG_VIDEO_CHANNEL,
        TAG_BACKDROP,
        // Side panel.
        TAG_SIDE_ONLINE = 101,
        TAG_SIDE_ACHIEVEMENT,
        TAG_SIDE_LEADERBOARD,
        TAG_SIDE_INVITE,
        TAG_SIDE_INVITATIONS,
        TAG_SIGN_IN,
        TAG_SIGN_OUT,
        // Option panel.
        TAG_OPTION_CLOSE = 201,
        TAG_SOUND_ON_BAR,
        TAG_SOUND_OFF_BAR,
        TAG_HELP,
        TAG_SOCIAL_SIGN_IN,
        TAG_SOCIAL_SIGN_OUT,
        TAG_POSTING,
        TAG_HINTS_AGAIN,
    };

    // Side panel x when closed (off screen) and open; its y is fixed.
    static constexpr float SIDE_CLOSED_X = 480.0f;
    static constexpr float SIDE_OPEN_X = 131.0f;
    static constexpr float SIDE_Y = 60.0f;
    // Seconds of the slide, and the settling pause after it.
    static constexpr float SIDE_SLIDE_S = 0.25f;
    static constexpr float SIDE_SETTLE_S = 0.01f;
    // Swipe to close: the panel follows 0.3 of the finger once past 21 units;
    // it closes after more than 70 units to the right within 499 ms.
    static constexpr float SWIPE_FOLLOW = 0.3f;
    static constexpr float SWIPE_FOLLOW_MIN = 21.0f;
    static constexpr float SWIPE_CLOSE_DISTANCE = 70.0f;
    static constexpr int64_t SWIPE_CLOSE_MS = 499;
    // Seconds touches stay off while a sign-in, sign-out or match request runs.
    static constexpr float REQUEST_WAIT_S = 3.0f;
    // Seconds of the fade to the next screen.
    static constexpr float FADE_S = 0.5f;
    static constexpr const char* VERSION_TEXT = "Ver 1.3.6";
    static constexpr const char* BUILD_TAG = "RUDE";
    static constexpr int POPUP_Z = 1000;

    // A scene holding a new title layer, registered as the main layer; null on failure.
    static engine::Scene* scene();
    // Null when initialisation fails.
    static TitleScene* create();
    bool init() override;

    // True when, at the first position where the two differ (up to the length of
    // the shorter), left's character code is greater; with no difference, true
    // unless the shorter string is empty.
    static bool strCompareLeftBig(const char* left, const char* right);
    // The help page for a device language: one for "ko", one for "ja", one for the rest.
    static std::string helpPageAddress(const std::string& language);

    // --- Game-service listener ---
    void onLoginSuccess() override;
    void onLoginFail() override;
    void onLogoutSuccess() override;
    void onLogoutFail() override;
    void onLoginInvited() override {}
    void onInvited() override;
    void onError(std::string message) override;
    // Room events while on stage: "oppout" and "disconroom" popups (OK closes them).
    void onSetData(std::string data) override;
    // While the scene is on stage: the peer's "sendsavedata" starts the match
    // (the match-start handshake).
    void onMessage(std::string message) override;

    // Who breaks the first game of an online match: the player with fewer
    // wins, then the one with more losses; equal records by the player ids,
    // compared as byte strings, so that both devices decide alike and exactly
    // one of two different ids breaks.
    static bool decideFirstBreak(int myWins, int myLosses, int oppWins, int oppLosses, const std::string& myId,
                                 const std::string& oppId);
    // The handshake has started the play scene.
    bool isMatchStarting() const { return m_matchStarting; }
    // The popup shown from ONLINE until the match starts, the search ends or
    // the player closes it; null when none is open.
    PopLayer* getWaitingPopup() const { return m_waitingPopup; }
    // Its close button or the back key: the search is called off ("leavematch").
    void OnClick_MatchWaiting_Cancel();

    // Refreshes the sign-in dependent buttons and, without a modal layer above,
    // switches touches on.
    void checkGoogleLogin();
    // Social buttons by the host's session state.
    void checkFacebook();
    // Accepts a pending invitation; true when one was accepted.
    bool checkGoogleInvite();
    // The entry popups: forced or optional update, then the notice.
    void checkVarVersion();
    void optionUpdateCancel();

    void showOption();
    void hideOption();
    // The option panel's line with the saved wins, losses and balls potted.
    void refreshRecord();
    engine::Label* getRecordLabel() const { return m_recordLabel; }
    // The first-time hints of the play scene show once more; the button greys
    // out until one of them has been seen again.
    void showHintsAgain();
    void refreshHintsButton();
    void showGplus();
    void hideGplus();

    bool isSideBarShown() const { return m_sideBarShown; }
    bool isSideBarMoving() const { return m_sideBarMoving; }
    bool isOptionShown() const { return m_optionShown; }
    bool isQuitShown() const { return m_quitShown; }
    // The button with this tag, or null.
    TouchSprite* getButton(int tag) const;
    engine::Sprite* getSidePanel() const { return m_sidePanel; }
    engine::Scale9Sprite* getOptionPanel() const { return m_optionPanel; }
    // The backdrop's button (its picture is the dimming rectangle).
    TouchSprite* getBackdrop() const { return m_backdropButton; }
    // The popup open on the scene now (newest), or null.
    PopLayer* getTopPopup() const;

    // --- Button callbacks (tag chooses the action) ---
    bool onClick_Main(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
    bool onClick_Side(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
    bool onClick_Option(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
    bool onClick_Backdrop(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);

    // Swipe on the side panel's background (scene touches).
    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches) override;
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches) override;

    bool onBackKey() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;

    // Popup answers.
    void OnClick_Quit_Yes();
    void OnClick_Quit_No();
    void OnClick_Quit_More();
    // The quit dialog's more-games button (not its OK, which the back key would press).
    bool onClick_QuitMore(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
    void OnClick_Update_End();
    void OnClick_OptionUpdate_End();
    void OnClick_Notice_End();
    void OnClick_Cross_Ok();
    void OnClick_Cross_Close();
    void OnClick_SignIn_End();
    void OnClick_AppEnd();

protected:
    TitleScene() = default;
    ~TitleScene() override;

    // Building (TitleScene.cpp).
    void buildMainScreen();
    void buildSidePanel();
    void buildOptionPanel();
    TouchSprite* addButton(engine::Node* parent, const char* picture, float x, float y, int tag,
                           SEL_ClickHandler handler, int zOrder = 10);

    // Button rules and actions (TitleScene_buttons.cpp).
    // True when the button of `tag` may act now under the panel rules.
    bool panelsAllow(int tag) const;
    // The click rule with the panels' say; performs the button's action when due.
    bool clickOn(int tag, tagCLICK_EVENT_ID phase, bool inside);
    void performAction(int tag);
    void startQuest();
    // 2 PLAYERS: the chooser of the opponent and the game, from the last pick.
    void showMatchChooser();
    // The chooser's PLAY: the pick is remembered, the game starts.
    void startTwoPlayer(const MatchChoice& choice);
    void startOnline(bool fromSidePanel);
    void gameServiceAction(int tag);
    void moreGames();
    void crossLink();
    void soundOff();
    void soundOn();
    void showSoundBar();
    // Touch input off for REQUEST_WAIT_S.
    void waitForRequest();
    void sendCommand(const char* command);
    void replaceWith(engine::Scene* next);

    // Swipe record (TitleScene_panels.cpp).
    void clearSwipe();
    bool sidePanelStill() const { return m_sideBarShown && !m_sideBarMoving; }
    bool inSidePanel(const engine::Vec2& point) const;

    // Popups (TitleScene_popups.cpp).
    PopLayer* openPopup(const std::string& message, bool withClose);
    void showSignInPopup();
    void showQuitDialog();
    void showNotice();
    // The next cross-promotion entry whose picture is here, as a popup; with
    // none left the CDN is switched off and the bottom advert shows.
    void showCrossPopup();
    // A popup of the notice's size with a picture holder above its OK button.
    engine::Node* openPicturePopup(PopLayer*& popup, bool withClose, SEL_CallFunc onOk);

    bool m_sideBarShown = false;
    bool m_sideBarMoving = false;
    bool m_optionShown = false;
    bool m_quitShown = false;
    CrossPromotion::Entry m_crossEntry; // the one the open cross popup shows
    // Between the end of the enter transition and the start of the exit one.
    bool m_enterFinished = false;
    // Between onEnter and onExit; s_titlesOnStage counts such scenes.
    bool m_onStage = false;
    static int s_titlesOnStage;
    // The handshake ran once; later records of the peer do not start another match.
    bool m_matchStarting = false;
    // Waiting for an opponent (TitleScene_match.cpp).
    void showMatchWaiting();
    void closeMatchWaiting();
    PopLayer* m_waitingPopup = nullptr; // child layer while open

    engine::Sprite* m_background = nullptr;        // child
    engine::Sprite* m_backdrop = nullptr;          // normal picture of the backdrop button
    TouchSprite* m_backdropButton = nullptr;       // child
    engine::Sprite* m_sidePanel = nullptr;         // child
    engine::Scale9Sprite* m_optionPanel = nullptr; // child
    engine::Label* m_versionLabel = nullptr;       // child of the option panel
    engine::Label* m_recordLabel = nullptr;        // child of the option panel
    std::vector<TouchSprite*> m_buttons;           // every button, children somewhere below the scene

    // Swipe to close (scene coordinates, application clock ms).
    bool m_swiping = false;
    int m_swipeTouchId = -1;
    engine::Vec2 m_swipeStart;
    engine::Vec2 m_swipeLast;
    engine::Vec2 m_swipeEnd;
    int64_t m_swipeStartMs = 0;
    int64_t m_swipeEndMs = 0;

    // The picture notice waiting for its file (writable path name) and its node.
    PopLayer* m_quitPopup = nullptr; // child layer while the quit dialog is open
};
