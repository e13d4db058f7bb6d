/*
 * Drives the title screen through a scripted host: a test builds the scene, feeds it taps, back
 * keys or service messages, advances frames, then reads back its panels, popups, sent commands and
 * logged events. The shared fixture supplies pictures, strings and a service reply that records
 * command names; a derived fixture adds queued service events for the online flow. Server
 * settings, saved records and scene factories are set before the title is built when a test
 * depends on what it does at its start. Time is counted in frames at 60 per second, so 15 frames
 * are 0.25 s. Plain tests without a fixture cover the string and first-break rules.
 */
#include "app/tests/LoopbackHttp.h"
#include "scenes/tests/SentCommands.h"
#include "app/tests/ShellFixture.h"

#include "scenes/MatchChooser.h"
#include "scenes/PlayScene.h"
#include "scenes/StageScene.h"
#include "scenes/TitleDestinations.h"
#include "scenes/TitleScene.h"
#include "scenes/TitleSettings.h"

#include "ui/PopLayer.h"
#include "ui/TouchSprite.h"

#include "app/BuildConstants.h"
#include "app/PlayerDataInfo.h"
#include "app/SaveData.h"

#include "match/GameManager.h"
#include "match/GameSt.h"

#include "engine/AudioEngine.h"
#include "engine/BackKeyDispatcher.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TransitionFade.h"
#include "engine/UserDefault.h"

#include <json/json.h>

#include <algorithm>
#include <functional>
#include <atomic>
#include <chrono>
#include <thread>
#include <memory>
#include <sstream>

namespace {

// One picture file to create: a path relative to the resources and its size in pixels. Only the
// size matters to these tests, because buttons take their touch area from it.
struct Picture
{
    const char* name;
    int w, h;
};

// The title's pictures at their real sizes, so hit areas are the game's.
const Picture PICTURES[] = {
    {"common/main_back.png", 60, 60},      {"bg/main_bg.png", 480, 800},
    {"bg/main_bottom.png", 480, 62},       {"title/title.png", 440, 190},
    {"title/main_single.png", 300, 78},    {"title/main_two.png", 300, 78},
    {"title/main_multi.png", 300, 78},     {"title/main_leader.png", 186, 66},
    {"title/main_achieve.png", 186, 66},   {"title/callhome.png", 300, 70},
    {"title/main_more.png", 300, 70},      {"title/main_option.png", 60, 60},
    {"title/more_btn.png", 54, 54},        {"title/main_control.png", 54, 54},
    {"title/main_comment.png", 54, 54},    {"title/main_share.png", 54, 54},
    {"title/facebook_btn.png", 54, 54},    {"title/youtube_btn.png", 54, 54},
    {"title/more.png", 150, 58},           {"title/sub_bg.png", 349, 620},
    {"title/sub_multi000.png", 290, 68},   {"title/sub_achieve000.png", 290, 68},
    {"title/sub_leader000.png", 290, 68},  {"title/sub_invite000.png", 290, 68},
    {"title/sub_view000.png", 290, 68},    {"title/sub_signin000.png", 290, 68},
    {"title/sub_signout000.png", 290, 68}, {"title/bar_soundon.png", 300, 66},
    {"title/bar_soundoff.png", 300, 66},   {"title/bar_info.png", 300, 66},
    {"title/login.png", 300, 66},          {"title/logout.png", 300, 66},
    {"title/postingon.png", 300, 66},      {"title/postingoff.png", 300, 66},
    {"title/pick_friend.png", 180, 62},    {"title/pick_friend_on.png", 180, 62},
    {"title/pick_computer.png", 180, 62},  {"title/pick_computer_on.png", 180, 62},
    {"title/pick_easy.png", 112, 58},      {"title/pick_easy_on.png", 112, 58},
    {"title/pick_medium.png", 112, 58},    {"title/pick_medium_on.png", 112, 58},
    {"title/pick_hard.png", 112, 58},      {"title/pick_hard_on.png", 112, 58},
    {"title/pick_8ball.png", 180, 62},     {"title/pick_8ball_on.png", 180, 62},
    {"title/pick_9ball.png", 180, 62},     {"title/pick_9ball_on.png", 180, 62},
    {"title/pick_play.png", 220, 66},
};

// Fixture for tests that need a running title. It records the service commands in the order they
// are sent and offers taps aimed at real button positions, so touches pass through the same
// dispatch as a player's. The helpers that use ASSERT return void, as GoogleTest requires; a
// failed ASSERT leaves the helper but not the test that called it, which is why tests check the
// title pointer themselves.
class TitleSceneTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first: the host, the file helpers and the singletons used below
        // come from it.
        ShellFixture::SetUp();
        // The files have to exist before a title is built, since its sprites are sized from them.
        // With main_single.png at 300 x 78, for example, a tap up to 150 units left or right of
        // the button's centre still hits it.
        for (const Picture& picture : PICTURES)
            writePicture(picture.name, picture.w, picture.h);
        writePopupPictures();
        // A bar in these texts stands for a line break: "Sign in|first" is expected in a popup as
        // "Sign in\nfirst". Names in braces are filled from the saved record. Tests compare
        // against these exact texts, so changing one here means changing the expectation too.
        writeStringPlist("raw/string_e.xml", {{"quitMessage", "Quit now?"},
                                              {"nogooglelogin", "Sign in|first"},
                                              {"optionupdatecheck", "A new version|is out"},
                                              {"versionerror_update", "Update|required"},
                                              {"option_record", "W {win} L {lose}|P {potted}"},
                                              {"choose_opponent", "Play against"},
                                              {"choose_game", "Game"},
                                              {"oppout", "Opponent left|the game"},
                                              {"roomdisconnected", "Room lost"},
                                              {"matchwaiting", "Looking|for someone"},

                                              {"gameprotocolversionerror", "Update the game|to play online"}});
        // The help test relies on this language: "en" has no help page of its own and falls to
        // HELP_URL.
        m_host->language = "en";
        // Answers the title's service requests at once with ret_code "0" and notes the command
        // name. Text that doesn't parse as JSON is answered too but leaves no entry, so a
        // malformed request shows up as a missing command. The lambda holds this fixture's
        // pointer, so it must not be called after the fixture is gone.
        m_host->gameServiceReply = [this](const std::string& text) {
            Json::Value value;
            std::istringstream in(text);
            if (Json::parseFromStream(Json::CharReaderBuilder(), in, &value, nullptr))
                commands.push_back(value["command"].asString());
            return std::string("{\"ret_code\": \"0\"}");
        };
        // The scene factories are static and outlive a test. Resetting them here as well as in
        // TearDown keeps a replaced factory from leaking into the next test.
        TitleDestinations::reset();
        manager = AppManager::sharedAppManager();
        vars = VarList::getInstance();
    }

    void TearDown() override
    {
        // Replaced factories often capture a test's local variables by reference, and those are
        // gone by now. They are dropped before the base fixture takes down the shell.
        TitleDestinations::reset();
        ShellFixture::TearDown();
    }

    // Runs a new title scene and lets its enter transition finish.
    TitleScene* start()
    {
        // Returns null when the scene can't be built or when the scene on stage after one frame is
        // not a title. No fade is wrapped round it, so the title is in place after that single
        // frame.
        engine::Scene* scene = TitleScene::scene();
        if (!scene)
            return nullptr;
        // The director takes its first scene through runWithScene and later ones through
        // replaceScene. With this choice a test can call start() repeatedly, and the former title
        // is then left as in the game.
        if (director()->getRunningScene())
            director()->replaceScene(scene);
        else
            director()->runWithScene(scene);
        frames(1);
        return running<TitleScene>();
    }

    // The button's centre in scene space.
    engine::Vec2 centre(TouchSprite* button)
    {
        // getPosition() gives the place of the anchor point in the parent's space, so half the
        // size is added and the anchor's offset taken away. For a 300 x 78 button anchored in the
        // middle that is (150, 39) - (150, 39), no shift; anchored at its lower left corner it is
        // a shift of (150, 39). Scaling is not considered, so a scaled button would need more than
        // this.
        engine::Vec2 anchor = button->getAnchorPointInPoints();
        return button->getParent()->convertToWorldSpace(button->getPosition()) +
               engine::Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2) - anchor;
    }

    void press(TitleScene* title, int tag)
    {
        // The tap goes to the screen position, not to the handler. A hidden, disabled or covered
        // button therefore reacts as it would to a finger, and some tests press buttons precisely
        // to see that nothing happens.
        TouchSprite* button = title->getButton(tag);
        ASSERT_NE(button, nullptr) << tag;
        engine::Vec2 at = centre(button);
        tap(at.x, at.y);
    }

    // Taps a popup's button given in panel coordinates.
    void tapOnPanel(PopLayer* popup, float x, float y)
    {
        // Panel coordinates start at the lower left corner with y growing upwards. The tests use y
        // 65 for the row of buttons and pick the x by their number: half the width for one button,
        // a quarter for the left of two, and sixths for three.
        engine::Vec2 at = popup->getPanel()->convertToWorldSpace(engine::Vec2(x, y));
        tap(at.x, at.y);
    }

    // The chooser that 2 PLAYERS opened, or null.
    MatchChooser* chooser(TitleScene* title) { return dynamic_cast<MatchChooser*>(title->getTopPopup()); }

    void pick(MatchChooser* chooser, int tag)
    {
        // Works like press(), but looks the tag up in the chooser, whose buttons are not the
        // title's own.
        TouchSprite* button = chooser->getButton(tag);
        ASSERT_NE(button, nullptr) << tag;
        engine::Vec2 at = centre(button);
        tap(at.x, at.y);
    }

    // 2 PLAYERS, the picks in order, then PLAY.
    void playWith(TitleScene* title, std::initializer_list<int> picks)
    {
        // After the last tap the chooser may be closed and its pointer stale, so callers should go
        // back to the title for any popup. An empty list of picks plays with whatever the chooser
        // opened on.
        press(title, TitleScene::TAG_TWO_PLAYER);
        MatchChooser* popup = chooser(title);
        ASSERT_NE(popup, nullptr);
        for (int tag : picks)
            pick(popup, tag);
        pick(popup, MatchChooser::TAG_PLAY);
    }

    void openSidePanel(TitleScene* title)
    {
        // Opens the panel by call instead of by tap, then waits 20 frames, a third of a second.
        // The slide itself arrives at 15 frames and is settled by 17, so the margin is small: a
        // longer slide in the scene needs a larger number here.
        title->showGplus();
        frames(20);
        ASSERT_TRUE(title->isSideBarShown());
        ASSERT_FALSE(title->isSideBarMoving());
    }

    // Copies the list, so a test that needs both begin and end must store it first; two separate
    // calls would give iterators into different vectors.
    std::vector<std::string> eventItems() const { return m_host->eventItems(); }

    std::string message(PopLayer* popup) { return popup->getMessageLabel()->getString(); }

    // Names of the parsed service commands, oldest first, for the whole life of the test. Tests
    // that reuse the fixture for several cases clear it between them.
    std::vector<std::string> commands;
    AppManager* manager = nullptr;
    VarList* vars = nullptr;
};

// Comparison runs byte by byte over the shared length and the first difference decides. "12"
// against "123" has no difference in its two shared bytes and counts as true, as do equal strings.
// An empty string on either side gives false. It is not a numeric comparison: "9" beats "10"
// because '9' is greater than '1'.
TEST(TitleSceneStrings, LeftBigComparesCodesUpToTheShorterString)
{
    struct Case
    {
        const char* left;
        const char* right;
        bool expected;
    } cases[] = {
        {"123", "122", true},
        {"122", "123", false},
        {"12", "123", true},
        {"", "5", false},
        {"5", "", false},
        {"", "", false},
        {"abc", "abc", true},
        {"9", "10", true},
        // Bytes compare as unsigned codes.
        {"\xc3\xa9", "z", true},
    };
    // The last row holds the byte 0xC3, which is 195 unsigned and above 'z' at 122. Read as a
    // signed char it would be -61 and the result would turn round, depending on the platform.
    for (const Case& c : cases)
        EXPECT_EQ(TitleScene::strCompareLeftBig(c.left, c.right), c.expected) << c.left << " vs " << c.right;
}

// Only the first two letters count and their case doesn't, so "KO_kr" and "ko" lead to the same
// page. A code shorter than two letters, an empty one or a language without its own page falls to
// the general address; "k" must not be taken for Korean.
TEST(TitleSceneStrings, HelpPageByTheLanguagesFirstTwoLetters)
{
    struct Case
    {
        const char* language;
        const char* address;
    } cases[] = {
        {"ko", TitleSettings::HELP_URL_KO}, {"KO_kr", TitleSettings::HELP_URL_KO},
        {"ja", TitleSettings::HELP_URL_JA}, {"Ja-JP", TitleSettings::HELP_URL_JA},
        {"en", TitleSettings::HELP_URL},    {"k", TitleSettings::HELP_URL},
        {"", TitleSettings::HELP_URL},      {"zh_cn", TitleSettings::HELP_URL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TitleScene::helpPageAddress(c.language), c.address) << c.language;
}

// Checks the state a fresh title promises to the other tests, then signs in through a service
// message to show that the buttons change on the living scene without building it again.
TEST_F(TitleSceneTest, BuiltWithPanelsClosedAndTheServiceButtonsSignedOut)
{
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(manager->getMainLayer(), title);
    EXPECT_TRUE(manager->titleShowing);
    // Counting, instead of searching, also catches a title that registered itself twice.
    EXPECT_EQ(std::count(manager->getVxPlayGameListener().begin(), manager->getVxPlayGameListener().end(),
                         static_cast<VxPlayGameListener*>(title)),
              1);
    EXPECT_FALSE(title->isSideBarShown() || title->isSideBarMoving() || title->isOptionShown() || title->isQuitShown());
    // The closed panel is hidden, fully transparent and parked at its closed position. All three
    // have to agree, since the slide starts from them.
    EXPECT_FALSE(title->getSidePanel()->isVisible());
    EXPECT_EQ(title->getSidePanel()->getOpacity(), 0);
    EXPECT_EQ(title->getSidePanel()->getPositionX(), TitleScene::SIDE_CLOSED_X);
    EXPECT_FALSE(title->getOptionPanel()->isVisible());
    EXPECT_FALSE(title->getBackdrop()->isVisible());
    EXPECT_TRUE(title->getButton(TitleScene::TAG_CROSS_LINK)->isVisible());
    EXPECT_FALSE(title->getButton(TitleScene::TAG_MORE_GAMES)->isVisible());
    EXPECT_TRUE(manager->crossButtonOn);
    EXPECT_EQ(vars->getCross_ImgUrl(0), "title/callhome.png");

    EXPECT_TRUE(title->getButton(TitleScene::TAG_SIGN_IN)->isVisible());
    EXPECT_FALSE(title->getButton(TitleScene::TAG_SIGN_OUT)->isVisible());
    for (int tag : {TitleScene::TAG_SIDE_ONLINE, TitleScene::TAG_SIDE_ACHIEVEMENT, TitleScene::TAG_SIDE_LEADERBOARD,
                    TitleScene::TAG_SIDE_INVITE, TitleScene::TAG_SIDE_INVITATIONS}) {
        TouchSprite* button = title->getButton(tag);
        EXPECT_FALSE(button->isEnabled()) << tag;
        // A signed-out side button stays on the panel with a picture for its disabled state. That
        // picture has opacity 128 out of 255, about half, so the button looks dimmed instead of
        // missing.
        ASSERT_NE(button->getDisabledImage(), nullptr) << tag;
        EXPECT_EQ(button->getDisabledImage()->getOpacity(), 128) << tag;
    }
    // No social network on this machine: signed out, posting off.
    EXPECT_TRUE(title->getButton(TitleScene::TAG_SOCIAL_SIGN_IN)->isVisible());
    EXPECT_FALSE(title->getButton(TitleScene::TAG_SOCIAL_SIGN_OUT)->isVisible());
    EXPECT_FALSE(title->getButton(TitleScene::TAG_POSTING)->isEnabled());

    // A reply with ret_code "0" to the login command is what counts as signed in here. The manager
    // passes it on to the registered title, which swaps the two sign buttons and enables the side
    // panel's.
    manager->VxPlayGameMessageEnd("{\"command\": \"googlelogin\", \"ret_code\": \"0\"}");
    EXPECT_FALSE(title->getButton(TitleScene::TAG_SIGN_IN)->isVisible());
    EXPECT_TRUE(title->getButton(TitleScene::TAG_SIGN_OUT)->isVisible());
    EXPECT_TRUE(title->getButton(TitleScene::TAG_SIDE_INVITE)->isEnabled());
}

// The two buttons alternate through a flag in the manager: a title reads it to pick one and leaves
// it turned over for the next title. Started with true, the first title shows the video channel
// and sets false, so the second shows the social page. A test that needs one of them must set the
// flag before start().
TEST_F(TitleSceneTest, SocialPageAndVideoChannelTakeTurns)
{
    manager->setYoutubeShowOn(true);
    TitleScene* first = start();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->getButton(TitleScene::TAG_VIDEO_CHANNEL)->isVisible());
    EXPECT_FALSE(first->getButton(TitleScene::TAG_SOCIAL_PAGE)->isVisible());
    EXPECT_FALSE(manager->getYoutubeShowOn());
    TitleScene* second = start();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->getButton(TitleScene::TAG_VIDEO_CHANNEL)->isVisible());
    EXPECT_TRUE(second->getButton(TitleScene::TAG_SOCIAL_PAGE)->isVisible());
}

// Which buttons may act in each panel state, asked as a touch beginning inside them.
TEST_F(TitleSceneTest, ButtonsFollowThePanelRules)
{
    // The order is part of the test, because each state after the first is reached from the one
    // before it: the panel starts to slide, settles, then closes again before the option panel
    // opens.
    enum State
    {
        CLOSED,
        SIDE_MOVING,
        SIDE_OPEN,
        OPTION_OPEN
    };
    struct Case
    {
        int tag;
        bool closed, sideMoving, sideOpen, optionOpen;
    } cases[] = {
        {TitleScene::TAG_OPTION, true, false, false, false},
        {TitleScene::TAG_BACK, true, false, false, false},
        {TitleScene::TAG_SIDE_PANEL, true, false, false, false},
        {TitleScene::TAG_SHARE, true, false, false, false},
        {TitleScene::TAG_CROSS_LINK, true, false, false, false},
        // These also serve the side panel.
        {TitleScene::TAG_QUEST, true, false, true, false},
        {TitleScene::TAG_TWO_PLAYER, true, false, true, false},
        {TitleScene::TAG_ONLINE, true, false, true, false},
        {TitleScene::TAG_LEADERBOARD, true, false, true, false},
        {TitleScene::TAG_ACHIEVEMENT, true, false, true, false},
        {TitleScene::TAG_SIGN_IN, false, false, true, false},
        {TitleScene::TAG_SIDE_ONLINE, false, false, true, false},
        {TitleScene::TAG_SOUND_ON_BAR, false, false, false, true},
        {TitleScene::TAG_HELP, false, false, false, true},
        {TitleScene::TAG_OPTION_CLOSE, false, false, false, true},
        {TitleScene::TAG_BACKDROP, false, false, true, true},
    };
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    // Asks a handler whether it would accept a touch that has just begun; the table relies on such
    // a question changing no state, since it's put for each tag in turn. The backdrop is matched
    // first because it has its own handler. The rest go by number: above 200 the option panel,
    // above 100 the side panel, otherwise the main buttons.
    auto allowed = [title](int tag) {
        auto handler = tag == TitleScene::TAG_BACKDROP ? &TitleScene::onClick_Backdrop
                       : tag > 200                     ? &TitleScene::onClick_Option
                       : tag > 100                     ? &TitleScene::onClick_Side
                                                       : &TitleScene::onClick_Main;
        return (title->*handler)(nullptr, nullptr, CLICK_BEGAN, tag, true);
    };
    for (State state : {CLOSED, SIDE_MOVING, SIDE_OPEN, OPTION_OPEN}) {
        // No frame passes after this call, so the panel is still at the start of its slide while
        // the whole table is checked. In this state every row expects a refusal.
        if (state == SIDE_MOVING)
            title->showGplus();
        if (state == SIDE_OPEN)
            frames(20);
        // The side panel has to be gone before the option panel is opened, or the rows would be
        // checked against a mixture of the two states.
        if (state == OPTION_OPEN) {
            title->hideGplus();
            frames(20);
            ASSERT_FALSE(title->isSideBarShown());
            title->showOption();
        }
        for (const Case& c : cases) {
            bool expected = state == CLOSED        ? c.closed
                            : state == SIDE_MOVING ? c.sideMoving
                            : state == SIDE_OPEN   ? c.sideOpen
                                                   : c.optionOpen;
            // Rows don't stop at the first mismatch: EXPECT lets one run list every wrong button
            // with its state, numbered from 0 for closed to 3 for the option panel.
            EXPECT_EQ(allowed(c.tag), expected) << "state " << state << ", button " << c.tag;
        }
    }
    // A touch outside the button, or on a scene whose touches are off, never acts.
    title->hideOption();
    // The option panel has just been closed, and the table shows this button is free in that
    // state. The refusal can then only come from the last argument, which says whether the touch
    // is inside.
    EXPECT_FALSE(title->onClick_Main(nullptr, nullptr, CLICK_BEGAN, TitleScene::TAG_OPTION, false));
    title->setTouchEnabled(false);
    EXPECT_FALSE(title->onClick_Main(nullptr, nullptr, CLICK_BEGAN, TitleScene::TAG_OPTION, true));
}

// Covers both directions of the slide. While it runs the panel counts as moving, and the shown
// flag is set when it settles, so code that wants an open panel must check both.
TEST_F(TitleSceneTest, SidePanelSlidesInAndOutAndTheBackdropClosesIt)
{
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    // The panel and the backdrop are visible from the first moment of the slide, before the shown
    // flag is set; otherwise the movement itself couldn't be seen.
    press(title, TitleScene::TAG_SIDE_PANEL);
    EXPECT_TRUE(title->isSideBarMoving());
    EXPECT_TRUE(title->getSidePanel()->isVisible());
    EXPECT_TRUE(title->getBackdrop()->isVisible());
    frames(15); // 0.25 s: arrived, not yet settled
    EXPECT_EQ(title->getSidePanel()->getPositionX(), TitleScene::SIDE_OPEN_X);
    // The position is reached at frame 15, but the moving flag is given up only afterwards. Two
    // more frames are enough to see it cleared.
    frames(2);
    EXPECT_FALSE(title->isSideBarMoving());
    EXPECT_TRUE(title->isSideBarShown());
    EXPECT_EQ(eventItems().back(), "GOOGLEGAME");

    // Left of the panel the backdrop takes the tap.
    frames(1);
    tap(60, 400);
    EXPECT_TRUE(title->isSideBarMoving());
    // Hiding comes at the end of the slide: visibility, opacity and the backdrop are all back to
    // their starting values, which lets the panel be opened again in the same title.
    frames(20);
    EXPECT_FALSE(title->isSideBarShown() || title->isSideBarMoving());
    EXPECT_FALSE(title->getSidePanel()->isVisible());
    EXPECT_EQ(title->getSidePanel()->getOpacity(), 0);
    EXPECT_FALSE(title->getBackdrop()->isVisible());
}

// The panel follows the finger at 0.3 of its travel, so 60 units give 18 and 100 units give 30.
// Closing needs both enough travel and a quick lift: 100 units in 100 ms closes, 100 units in 600
// ms doesn't, and 70 units doesn't even when lifted at once.
TEST_F(TitleSceneTest, FastSwipeClosesTheSidePanelAndASlowOneSnapsBack)
{
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    openSidePanel(title);
    frames(1);
    // y 548 lies between the panel's buttons and above the main ones.
    touchBegin(200, 548);
    touchMove(260, 548); // dx 18: below the follow threshold
    EXPECT_EQ(title->getSidePanel()->getPositionX(), TitleScene::SIDE_OPEN_X);
    // The travel is measured from where the touch began, not from the last move: 300 - 200 is 100,
    // times 0.3 is 30. Adding up the steps would give the same here only if the earlier, ignored
    // step were counted.
    touchMove(300, 548); // dx 30
    EXPECT_FLOAT_EQ(title->getSidePanel()->getPositionX(), TitleScene::SIDE_OPEN_X + 30.0f);
    frames(6); // 100 ms
    touchEnd(300, 548);
    EXPECT_TRUE(title->isSideBarMoving());
    frames(20);
    EXPECT_FALSE(title->isSideBarShown());

    openSidePanel(title);
    frames(1);
    touchBegin(200, 548);
    touchMove(300, 548);
    // Same distance as the swipe that closed the panel, so the time held is the one thing that
    // differs. On the lift the panel jumps back without a slide, which is why it's not moving
    // right afterwards.
    frames(36); // 600 ms
    touchEnd(300, 548);
    EXPECT_FALSE(title->isSideBarMoving());
    EXPECT_TRUE(title->isSideBarShown());
    EXPECT_EQ(title->getSidePanel()->getPositionX(), TitleScene::SIDE_OPEN_X);

    // Fast but short (70 units is not enough).
    touchBegin(200, 548);
    // 70 units of travel make 21 units of panel movement, which is not enough to close it,
    // although no time passes between the touch and the lift.
    touchMove(270, 548);
    touchEnd(270, 548);
    EXPECT_TRUE(title->isSideBarShown());
    EXPECT_FALSE(title->isSideBarMoving());

    // Leaving the panel puts it back.
    touchBegin(200, 548);
    touchMove(300, 548);
    // At y 30 the finger is below the panel. The panel returns to its open position during the
    // move, before the lift, and the swipe is over: lifting later at x 400, 200 units from the
    // start, must not close it.
    touchMove(300, 30);
    EXPECT_EQ(title->getSidePanel()->getPositionX(), TitleScene::SIDE_OPEN_X);
    touchEnd(400, 30);
    EXPECT_TRUE(title->isSideBarShown());
    EXPECT_FALSE(title->isSideBarMoving());
}

// The record text is filled in each time the panel opens, not when the title is built. The values
// 3, 12 and 41 go into "W {win} L {lose}|P {potted}" and give two lines, "W 3 L 12" and "P 41".
TEST_F(TitleSceneTest, OptionPanelShowsTheSavedRecord)
{
    SaveData* save = manager->getSaveData();
    save->setWin(3);
    save->setLose(12);
    save->setHoleInCnt(41);
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    press(title, TitleScene::TAG_OPTION);
    ASSERT_TRUE(title->isOptionShown());
    EXPECT_EQ(title->getRecordLabel()->getString(), "W 3 L 12\nP 41");
    // A game played since is counted the next time the panel opens.
    press(title, TitleScene::TAG_OPTION_CLOSE);
    // Changed while the panel is closed, with the title still the same object. A text cached since
    // the first opening would still read "W 3".
    save->setWin(4);
    press(title, TitleScene::TAG_OPTION);
    EXPECT_EQ(title->getRecordLabel()->getString(), "W 4 L 12\nP 41");
}

TEST_F(TitleSceneTest, TheMenuMusicFollowsTheMusicSettingAndTheSoundSwitch)
{
    // The file needs to exist for the path to resolve, but its four bytes are no music. The checks
    // below look at the engine's state and path and don't depend on sound being decoded.
    writeFile(resPath(AppManager::MENU_MUSIC), "RIFF");
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // Three conditions together: something plays, it loops, and it's the menu's file. Any one
    // alone would pass with another scene's music still running.
    auto menuMusicPlaying = [this, audio] {
        return audio->isBackgroundMusicPlaying() && audio->isBackgroundMusicLooping() &&
               audio->getBackgroundMusicPath() == resPath(AppManager::MENU_MUSIC);
    };
    manager->setMusicOn(false);
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    // The setting is turned on and a second title started, because the title begins its music when
    // it is entered.
    manager->setMusicOn(true);
    title = start();
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(menuMusicPlaying());

    press(title, TitleScene::TAG_OPTION);
    // The option panel's sound bar silences the music too, and its counterpart starts the menu
    // music again from the same title.
    press(title, TitleScene::TAG_SOUND_ON_BAR);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    press(title, TitleScene::TAG_SOUND_OFF_BAR);
    EXPECT_TRUE(menuMusicPlaying());
}

// The sound bar is really two buttons at work in turn, one visible for sound on and one for sound
// off. Tapping the visible one changes the sound and the music setting together and shows the
// other.
TEST_F(TitleSceneTest, OptionPanelOpensClosesAndSwitchesSound)
{
    manager->setSoundOn(true);
    manager->setMusicOn(true);
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->getButton(TitleScene::TAG_SOUND_ON_BAR)->isVisible());
    EXPECT_FALSE(title->getButton(TitleScene::TAG_SOUND_OFF_BAR)->isVisible());

    press(title, TitleScene::TAG_OPTION);
    ASSERT_TRUE(title->isOptionShown());
    EXPECT_TRUE(title->getOptionPanel()->isVisible());
    EXPECT_TRUE(title->getBackdrop()->isVisible());
    // The option panel belongs to the title itself and isn't a popup, so the list of child layers
    // stays empty and the title keeps its touches.
    EXPECT_EQ(title->getChildLayers().size(), 0u);

    press(title, TitleScene::TAG_SOUND_ON_BAR);
    EXPECT_FALSE(manager->getSoundOn());
    EXPECT_FALSE(manager->getMusicOn());
    EXPECT_FALSE(title->getButton(TitleScene::TAG_SOUND_ON_BAR)->isVisible());
    EXPECT_TRUE(title->getButton(TitleScene::TAG_SOUND_OFF_BAR)->isVisible());
    press(title, TitleScene::TAG_SOUND_OFF_BAR);
    EXPECT_TRUE(manager->getSoundOn());
    EXPECT_TRUE(manager->getMusicOn());
    EXPECT_TRUE(title->getButton(TitleScene::TAG_SOUND_ON_BAR)->isVisible());

    // The backdrop only clicks while the option panel is open.
    tap(240, 750);
    EXPECT_TRUE(title->isOptionShown());
    press(title, TitleScene::TAG_OPTION_CLOSE);
    EXPECT_FALSE(title->isOptionShown());
    EXPECT_FALSE(title->getOptionPanel()->isVisible());
    EXPECT_FALSE(title->getBackdrop()->isVisible());
}

// The stored setting is put in place before the title is built, so the right bar must be visible
// from the start without a tap.
TEST_F(TitleSceneTest, SoundBarShowsTheStoredSetting)
{
    manager->setSoundOn(false);
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->getButton(TitleScene::TAG_SOUND_ON_BAR)->isVisible());
    EXPECT_TRUE(title->getButton(TitleScene::TAG_SOUND_OFF_BAR)->isVisible());
}

// Three reasons for a popup are set at once: a forced update, an optional one and a notice. The
// forced update wins because the server's required version is above the game's own, and the other
// two must not queue up behind it.
TEST_F(TitleSceneTest, ForcedUpdateShowsOnlyItsPopupAndNoEndsTheGame)
{
    vars->setSVR_VAR_Version(build::APP_VERSION + 1);
    vars->setSVR_VAR_Option_Update_Version(build::APP_VERSION + 2);
    vars->m_textNotice = true;
    vars->setSVR_VAR_Notify_TxtValue("Notice");
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(title->getChildLayers().size(), 1u);
    PopLayer* popup = title->getTopPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(message(popup), "Update\nrequired");
    // Without a close button the popup leaves just its two answers, so the player can't slip past
    // a required update.
    EXPECT_FALSE(popup->getCloseButton()->isVisible());
    frames(1);
    // With two buttons the left one, No, sits at a quarter of the width. Refusing a required
    // update closes the popup and ends the game one frame later.
    tapOnPanel(popup, popup->getPopSize().width / 4, 65);
    EXPECT_EQ(title->getChildLayers().size(), 0u);
    frames(1);
    EXPECT_TRUE(director()->isEnded());
}

// An optional update may be refused: No leads on to the notice instead of ending the game. Since
// the server sent no text for the update, the message comes from the string table.
TEST_F(TitleSceneTest, OptionalUpdateWithoutTextUsesTheStringAndNoGoesOnToTheNotice)
{
    vars->setSVR_VAR_Option_Update_Version(build::APP_VERSION + 1);
    vars->m_textNotice = true;
    vars->setSVR_VAR_Notify_TxtValue("Big|news");
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    PopLayer* update = title->getTopPopup();
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(message(update), "A new version\nis out");
    frames(1);
    tapOnPanel(update, update->getPopSize().width / 4, 65);

    // One layer, not two: the update popup must be off the list before the notice takes its place.
    ASSERT_EQ(title->getChildLayers().size(), 1u);
    PopLayer* notice = title->getTopPopup();
    ASSERT_NE(notice, update);
    EXPECT_EQ(message(notice), "Big\nnews");
    EXPECT_FALSE(notice->getCloseButton()->isVisible());
    frames(1);
    // The notice has a single button in the middle. Closing the last popup gives the touches back
    // to the title.
    tapOnPanel(notice, notice->getPopSize().width / 2, 65);
    EXPECT_TRUE(title->getChildLayers().empty());
    EXPECT_TRUE(title->isTouchEnabled());
    EXPECT_FALSE(director()->isEnded());
}

// A text from the server replaces the one in the string table, and its bar becomes a line break in
// the same way.
TEST_F(TitleSceneTest, OptionalUpdateShowsTheServersText)
{
    vars->setSVR_VAR_Option_Update_Version(build::APP_VERSION + 1);
    vars->setSVR_VAR_Option_Update_VALUE("Version 37|is here");
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->getTopPopup(), nullptr);
    EXPECT_EQ(message(title->getTopPopup()), "Version 37\nis here");
}

// A local server stands in for the notice's host. The popup opens at once at its full size without
// a message, and the picture is added when the download is finished, so the first checks must come
// before pumpHttp().
TEST_F(TitleSceneTest, PictureNoticeShowsTheDownloadedFileAboveItsButton)
{
    LoopbackHttp server;
    // Atomic because the server's handler runs on a thread of its own while the test reads the
    // count.
    std::atomic<int> served{0};
    server.server().Get("/notice/spring.png", [&](const httplib::Request&, httplib::Response& answer) {
        ++served;
        answer.set_content(pngBytes(448, 300), "image/png");
    });
    ASSERT_TRUE(server.start());
    vars->m_imageNotice = true;
    vars->setSVR_VAR_Notify_ImgValue(server.url("/notice/spring.png"));
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    PopLayer* notice = title->getTopPopup();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getPopSize().width, 460.0f);
    EXPECT_EQ(notice->getPopSize().height, 700.0f);
    EXPECT_EQ(message(notice), "");

    // The picture arrives later and fills the space above the button.
    ASSERT_TRUE(pumpHttp());
    EXPECT_EQ(served, 1);
    // The last part of the address becomes the file's name in the data folder: /notice/spring.png
    // is stored as spring.png.
    EXPECT_TRUE(exists(dataPath("spring.png")));
    // The holder is recognised by its height of 89 in the panel, just above the button. If the
    // layout moves, this number and the one in the last check have to move with it.
    engine::Sprite* holder = nullptr;
    for (engine::Node* child : notice->getPanel()->getChildren())
        if (child->getPositionY() == 89.0f)
            holder = dynamic_cast<engine::Sprite*>(child);
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->getChildrenCount(), 1u);
    engine::Node* picture = holder->getChildren().front();
    // The picture is stretched separately in width and height to fill the holder. The height left
    // is 700 - 89 - 6 = 605, so a picture 300 high is scaled by about 2.02, whatever that does to
    // its proportions.
    EXPECT_FLOAT_EQ(picture->getContentSize().width * picture->getScaleX(), holder->getContentSize().width);
    EXPECT_FLOAT_EQ(picture->getContentSize().height * picture->getScaleY(), 700.0f - 89.0f - 6.0f);
}

// Closes the notice while its download is still under way. The arrival must notice that the popup
// is gone and place nothing, yet the file is still stored, so closing the popup doesn't cancel the
// download.
TEST_F(TitleSceneTest, PictureNoticeClosedBeforeItsPictureArrivesPlacesNothing)
{
    LoopbackHttp server;
    server.server().Get("/notice/slow.png", [&](const httplib::Request&, httplib::Response& answer) {
        // The answer is held back for 200 ms so that the tap on the button comes before it.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        answer.set_content(pngBytes(448, 300), "image/png");
    });
    ASSERT_TRUE(server.start());
    vars->m_imageNotice = true;
    vars->setSVR_VAR_Notify_ImgValue(server.url("/notice/slow.png"));
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    PopLayer* notice = title->getTopPopup();
    ASSERT_NE(notice, nullptr);
    frames(1);
    tapOnPanel(notice, notice->getPopSize().width / 2, 65);
    frames(60);
    EXPECT_TRUE(title->getChildLayers().empty());
    // The popup and its holder are gone (a placement into them would trip the sanitizer).
    ASSERT_TRUE(pumpHttp());
    EXPECT_TRUE(exists(dataPath("slow.png")));
}

// The last part of the address would become a file name, and ".." names a folder above the data
// folder. The title refuses it before any request goes out; the notice itself still opens, without
// a picture.
TEST_F(TitleSceneTest, PictureNoticeWithAPathInItsNameLoadsNothing)
{
    LoopbackHttp server;
    std::atomic<int> served{0};
    // The pattern takes any path below /notice/, so a count of 0 means nothing was requested
    // there, under whatever name.
    server.server().Get(R"(/notice/.*)", [&](const httplib::Request&, httplib::Response& answer) {
        ++served;
        answer.set_content(pngBytes(10, 10), "image/png");
    });
    ASSERT_TRUE(server.start());
    vars->m_imageNotice = true;
    vars->setSVR_VAR_Notify_ImgValue(server.url("/notice/.."));
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    EXPECT_NE(title->getTopPopup(), nullptr);
    ASSERT_TRUE(pumpHttp());
    EXPECT_EQ(served, 0);
}

// The notice's link, the help page and the social page are opened by the host.
TEST_F(TitleSceneTest, NoticeLinkHelpAndSocialPagesOpenThroughTheHost)
{
    // Checks how many pages the host has been asked to open and returns a copy of the list. The
    // running count shows that one tap opens one page and that nothing opens in between.
    auto opened = [&](std::size_t count) {
        EXPECT_EQ(m_host->pages.size(), count);
        return m_host->pages;
    };

    // With the flag false the title shows the social page button, which is pressed at the end of
    // this test. With true the video channel would be in its place.
    manager->setYoutubeShowOn(false);
    vars->m_textNotice = true;
    vars->setSVR_VAR_Notify_TxtValue("See the page");
    vars->setSVR_VAR_Notify_Link("https://news.example.org/spring");
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    PopLayer* notice = title->getTopPopup();
    ASSERT_NE(notice, nullptr);
    frames(1);
    // The same button that would merely close a notice opens the page when the server has given a
    // link.
    tapOnPanel(notice, notice->getPopSize().width / 2, 65);
    EXPECT_EQ(opened(1), (std::vector<std::string>{"https://news.example.org/spring"}));

    press(title, TitleScene::TAG_OPTION);
    press(title, TitleScene::TAG_HELP);
    EXPECT_EQ(opened(2).back(), TitleSettings::HELP_URL);
    // The main buttons refuse touches while the option panel is open, so it has to be closed
    // before the social page can be pressed.
    press(title, TitleScene::TAG_OPTION_CLOSE);
    press(title, TitleScene::TAG_SOCIAL_PAGE);
    EXPECT_EQ(opened(3).back(), TitleSettings::SOCIAL_PAGE_URL);
    EXPECT_EQ(eventItems().back(), "FACEBOOK");
}

// An invitation that came in before the title was built is answered as the title starts, and the
// notice gives way to it. The flag is cleared with the answer; without that the next title would
// accept the same invitation again.
TEST_F(TitleSceneTest, PendingInvitationSuppressesTheNoticeAndIsAcceptedOnce)
{
    vars->m_textNotice = true;
    vars->setSVR_VAR_Notify_TxtValue("Notice");
    manager->invited = true;
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->getChildLayers().empty());
    EXPECT_EQ(commands, (std::vector<std::string>{"googleinviteedok"}));
    EXPECT_FALSE(manager->invited);

    // A later visit runs no version check and finds nothing pending.
    TitleScene* again = start();
    ASSERT_NE(again, nullptr);
    frames(40);
    EXPECT_TRUE(again->getChildLayers().empty());
    EXPECT_EQ(commands, (std::vector<std::string>{"googleinviteedok"}));
}

// Here the title is already on stage and the message reaches it through the manager. It answers in
// the same call, without waiting for a frame, and stays the running scene.
TEST_F(TitleSceneTest, InvitationArrivingOnTheTitleIsAcceptedAtOnce)
{
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    manager->VxPlayGameMessageEnd("{\"command\": \"googleinviteed\", \"ret_code\": \"0\"}");
    EXPECT_EQ(commands, (std::vector<std::string>{"googleinviteedok"}));
    EXPECT_FALSE(manager->invited);
    EXPECT_EQ(running<TitleScene>(), title);
}

// With both kinds pending, one call answers one invitation: building the title sends the sign-in
// one, the next check sends the other and returns true, and a third finds nothing and returns
// false. Two answers at once would ask for two rooms.
TEST_F(TitleSceneTest, InvitationAcceptedAtSignInGoesFirst)
{
    manager->loginInvited = true;
    manager->invited = true;
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(commands, (std::vector<std::string>{"gcminviteedok"}));
    EXPECT_TRUE(title->checkGoogleInvite());
    EXPECT_FALSE(title->checkGoogleInvite());
    EXPECT_EQ(commands, (std::vector<std::string>{"gcminviteedok", "googleinviteedok"}));
}

// Pressing an online service without being signed in shows the sign-in popup and sends no command.
// The title's touches are off while the popup is open and come back when it closes, which the loop
// needs for its next press.
TEST_F(TitleSceneTest, ServiceButtonsSignedOutOpenTheSignInPopupAndSendNothing)
{
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    for (int tag : {TitleScene::TAG_ONLINE, TitleScene::TAG_LEADERBOARD, TitleScene::TAG_ACHIEVEMENT}) {
        press(title, tag);
        PopLayer* popup = title->getTopPopup();
        ASSERT_NE(popup, nullptr) << tag;
        EXPECT_EQ(message(popup), "Sign in\nfirst");
        EXPECT_FALSE(title->isTouchEnabled());
        // Closes the popup through its own end handler instead of a tap, so the sign-in button is
        // not touched and the command list stays empty.
        popup->OnClick_Hide_End();
        EXPECT_TRUE(title->isTouchEnabled());
    }
    EXPECT_TRUE(commands.empty());

    // The popup's button signs in and holds touches off for a while.
    press(title, TitleScene::TAG_ONLINE);
    PopLayer* popup = title->getTopPopup();
    ASSERT_NE(popup, nullptr);
    frames(1);
    tapOnPanel(popup, popup->getPopSize().width / 2, 65);
    EXPECT_EQ(commands, (std::vector<std::string>{"googlelogin"}));
    // The popup is gone, but the title stays without touches while the sign-in is under way. Two
    // frames show the pause outlasts the popup; 190 more, 3.2 s in total, are enough for it to run
    // out.
    frames(2);
    EXPECT_FALSE(title->isTouchEnabled());
    frames(190);
    EXPECT_TRUE(title->isTouchEnabled());
}

// Runs through the main and the side buttons of a signed-in player in one title. Main and side
// buttons for the same service send the same command and differ in the logged event, MAIN_ or
// SIDE_, so both lists are checked.
TEST_F(TitleSceneTest, SignedInServiceButtonsSendTheirCommands)
{
    // Set before the title is built, which then starts with its side buttons enabled instead of
    // waiting for a login message.
    manager->signedIn = true;
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    press(title, TitleScene::TAG_LEADERBOARD);
    press(title, TitleScene::TAG_ACHIEVEMENT);
    press(title, TitleScene::TAG_ONLINE);
    EXPECT_FALSE(title->isTouchEnabled());
    press(title, TitleScene::TAG_RATE); // ignored while the request runs
    // Waits about 3 s for the pause after the request to end, so that the tap on the waiting
    // popup's close button is accepted.
    frames(185);
    // The search is called off before the side panel's buttons; the title
    // takes touches again.
    ASSERT_NE(title->getWaitingPopup(), nullptr);
    engine::Vec2 close = centre(title->getWaitingPopup()->getCloseButton());
    tap(close.x, close.y);
    EXPECT_TRUE(title->isTouchEnabled());

    openSidePanel(title);
    frames(1);
    for (int tag : {TitleScene::TAG_SIDE_INVITE, TitleScene::TAG_SIDE_INVITATIONS, TitleScene::TAG_SIDE_LEADERBOARD,
                    TitleScene::TAG_SIDE_ACHIEVEMENT})
        press(title, tag);
    press(title, TitleScene::TAG_SIGN_OUT);
    // The whole list is compared, so order and number count too. "leavematch" directly after
    // "startmatch" comes from closing the waiting popup: the service has to hear that the player
    // no longer looks for a game.
    EXPECT_EQ(commands, (std::vector<std::string>{"googleleaderboard", "googleachivement", "startmatch", "leavematch",
                                                  "googleinvite", "googleinviteview", "googleleaderboard",
                                                  "googleachivement", "googlelogout"}));
    std::vector<std::string> items = eventItems();
    for (const char* item : {"MAIN_LEADERBOARDS", "MAIN_ACHIEVEMENTS", "MAIN_MULTIPLAY", "INVITEFRIEND", "INVITATION",
                             "SIDE_LEADERBOARDS", "SIDE_ACHIEVEMENTS"})
        EXPECT_NE(std::find(items.begin(), items.end(), item), items.end()) << item;
    // The rating button was pressed while touches were off. Its missing event is the proof that
    // the press was dropped and not just delayed.
    EXPECT_EQ(std::find(items.begin(), items.end(), "REVIEW"), items.end());
}

// The service's error text is shown in square brackets on the second line of the message. The
// popup has one button and no close button, and using it makes the title usable again.
TEST_F(TitleSceneTest, ErrorPopupShowsTheTextInBrackets)
{
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    title->onError("50003");
    PopLayer* popup = title->getTopPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(message(popup), "\n[50003]");
    EXPECT_FALSE(popup->getCloseButton()->isVisible());
    frames(1);
    tapOnPanel(popup, popup->getPopSize().width / 2, 65);
    EXPECT_TRUE(title->getChildLayers().empty());
    EXPECT_TRUE(title->isTouchEnabled());
}

// The dialog has three answers in a width of 450: each takes 150, so their centres lie at 75, 225
// and 375. These are the x values tapped below for No, more games and Yes.
TEST_F(TitleSceneTest, QuitDialogNoClosesItAndYesEndsTheGame)
{
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    press(title, TitleScene::TAG_BACK);
    ASSERT_TRUE(title->isQuitShown());
    PopLayer* popup = title->getTopPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(message(popup), "Quit now?");
    EXPECT_EQ(popup->getPopSize().width, 450.0f);
    EXPECT_EQ(popup->getPanel()->getPosition(), engine::Vec2(240.0f, 200.0f));
    EXPECT_FALSE(popup->getCloseButton()->isVisible());
    // No, more games and Yes share the width in thirds, all inside the frame.
    int buttons = 0;
    // Walks the panel's children for visible touch buttons. The hidden close button is one of the
    // children too and must not be counted, or the total would be four.
    for (engine::Node* child : popup->getPanel()->getChildren()) {
        auto* button = dynamic_cast<TouchSprite*>(child);
        if (!button || !button->isVisible())
            continue;
        ++buttons;
        // The box is in the panel's own coordinates, so it can be compared directly with 0 and the
        // popup's width of 450.
        engine::Rect box = button->getBoundingBox();
        EXPECT_GE(box.getMinX(), 0.0f) << button->getPosition().x;
        EXPECT_LE(box.getMaxX(), 450.0f) << button->getPosition().x;
    }
    EXPECT_EQ(buttons, 3);
    frames(1);
    tapOnPanel(popup, 75.0f, 65);
    EXPECT_FALSE(title->isQuitShown());
    EXPECT_TRUE(title->getChildLayers().empty());
    EXPECT_FALSE(director()->isEnded());

    // The back key opens it too; the key again answers No.
    director()->getBackKeyDispatcher()->dispatchBackKey();
    ASSERT_TRUE(title->isQuitShown());
    // While the dialog is open the back key belongs to it and not to the title. If the title also
    // took the key, a second dialog would open or the game would end.
    director()->getBackKeyDispatcher()->dispatchBackKey();
    EXPECT_FALSE(title->isQuitShown());
    EXPECT_TRUE(title->getChildLayers().empty());
    std::vector<std::string> items = eventItems();
    // Neither No nor the back key may count as a visit to the other games.
    EXPECT_EQ(std::find(items.begin(), items.end(), "END_CALLSHOP"), items.end());

    // More games also takes the dialog down.
    press(title, TitleScene::TAG_BACK);
    popup = title->getTopPopup();
    ASSERT_NE(popup, nullptr);
    frames(1);
    tapOnPanel(popup, 225.0f, 65);
    EXPECT_FALSE(title->isQuitShown());
    EXPECT_TRUE(title->getChildLayers().empty());
    EXPECT_EQ(eventItems().back(), "END_CALLSHOP");

    // Changes a setting so that there is something to be stored when the game ends. The file is
    // read back for the key's name only; the stored value is not checked.
    manager->setSoundOn(false);
    press(title, TitleScene::TAG_BACK);
    popup = title->getTopPopup();
    ASSERT_NE(popup, nullptr);
    frames(1);
    tapOnPanel(popup, 375.0f, 65);
    frames(1);
    EXPECT_TRUE(director()->isEnded());
    // Settings reach the file before the end.
    EXPECT_NE(readFile(dataPath(engine::UserDefault::FILE_NAME)).find("snd_on"), std::string::npos);
}

// The key closes whatever is open, one thing at a time, and reaches the quit dialog only when
// nothing is. During a slide it does nothing at all, since the panel is then neither open nor
// closed.
TEST_F(TitleSceneTest, BackKeyClosesOpenPanelsAndWaitsForTheSlide)
{
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    engine::BackKeyDispatcher* keys = director()->getBackKeyDispatcher();

    title->showGplus();
    frames(5);
    keys->dispatchBackKey(); // sliding in: nothing
    EXPECT_TRUE(title->isSideBarMoving());
    EXPECT_TRUE(title->getChildLayers().empty());
    // Five frames have gone by already, so this makes 20 in total, past the end of the slide.
    frames(15);
    ASSERT_TRUE(title->isSideBarShown());
    keys->dispatchBackKey(); // open: closes it
    EXPECT_TRUE(title->isSideBarMoving());
    frames(5);
    keys->dispatchBackKey(); // sliding out: nothing
    EXPECT_FALSE(title->isQuitShown());
    frames(15);
    EXPECT_FALSE(title->isSideBarShown() || title->isSideBarMoving());

    title->showOption();
    keys->dispatchBackKey();
    EXPECT_FALSE(title->isOptionShown());
    EXPECT_FALSE(title->isQuitShown());

    // A title whose touches are off, for instance while a request runs, ignores the back key as
    // well. Otherwise the dialog could open over something still in progress.
    title->setTouchEnabled(false);
    keys->dispatchBackKey();
    EXPECT_FALSE(title->isQuitShown());
    title->setTouchEnabled(true);
    keys->dispatchBackKey();
    EXPECT_TRUE(title->isQuitShown());
}

TEST_F(TitleSceneTest, BackKeyWaitsForTheEnterTransition)
{
    // A fade needs a scene to fade from, so an empty one is put on stage first.
    director()->runWithScene(engine::Scene::create());
    frames(1);
    engine::Scene* scene = TitleScene::scene();
    ASSERT_NE(scene, nullptr);
    // The title is the first child of the scene it is wrapped in. The pointer is taken now because
    // during the fade the running scene is the transition and not the title.
    TitleScene* title = dynamic_cast<TitleScene*>(scene->getChildren().front());
    director()->replaceScene(engine::TransitionFade::create(0.5f, scene));
    // The fade lasts 0.5 s, or 30 frames. After 5 the title has been entered but the fade still
    // runs, so it's the transition that holds the key back. After 40 more the fade is over and the
    // same key opens the dialog.
    frames(5);
    ASSERT_TRUE(title->isEntered());
    director()->getBackKeyDispatcher()->dispatchBackKey();
    EXPECT_FALSE(title->isQuitShown());
    frames(40);
    director()->getBackKeyDispatcher()->dispatchBackKey();
    EXPECT_TRUE(title->isQuitShown());
}

// During a fade both titles exist, and the new one is entered before the old one leaves. The old
// title's exit must therefore take away its own registration alone: if it also cleared the showing
// flag, the manager would think no title is on stage.
TEST_F(TitleSceneTest, ATitleReplacingATitleKeepsTheTitleShowing)
{
    TitleScene* first = start();
    ASSERT_NE(first, nullptr);
    engine::Scene* scene = TitleScene::scene();
    ASSERT_NE(scene, nullptr);
    auto* second = dynamic_cast<TitleScene*>(scene->getChildren().front());
    director()->replaceScene(engine::TransitionFade::create(0.5f, scene));
    frames(40);
    ASSERT_EQ(running<TitleScene>(), second);
    EXPECT_TRUE(manager->titleShowing);
    const std::vector<VxPlayGameListener*>& listeners = manager->getVxPlayGameListener();
    EXPECT_EQ(std::count(listeners.begin(), listeners.end(), static_cast<VxPlayGameListener*>(second)), 1);
    EXPECT_EQ(std::count(listeners.begin(), listeners.end(), static_cast<VxPlayGameListener*>(first)), 0);
}

// The game scene is made when PLAY is tapped, not when the chooser opens. The counter also shows
// that one tap makes one game.
TEST_F(TitleSceneTest, TwoPlayerOpensTheChooserAndPlayStartsTheGameThroughAFade)
{
    int made = 0;
    TitleDestinations::twoPlayerGame() = [&made](const MatchChoice&) {
        ++made;
        return engine::Scene::create();
    };
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    press(title, TitleScene::TAG_TWO_PLAYER);
    MatchChooser* popup = chooser(title);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(made, 0);
    // The title's own buttons wait below the popup.
    EXPECT_FALSE(title->isTouchEnabled());
    EXPECT_EQ(popup->getHeading(0)->getString(), "Play against");
    EXPECT_EQ(popup->getHeading(1)->getString(), "Game");

    pick(popup, MatchChooser::TAG_PLAY);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(title->getTopPopup(), nullptr);
    // The chooser is closed, yet the title's touches stay off. During the fade the title is still
    // visible, and a second tap would start a second game.
    EXPECT_FALSE(title->isTouchEnabled());
    EXPECT_EQ(eventItems().back(), "MAIN_GAME_2PLAYER");
    frames(1);
    // One frame later the transition is the running scene. After 40 frames it has ended, and the
    // title must have taken itself off the listener list, or the service's next message would go
    // to a scene that has left the stage.
    EXPECT_NE(dynamic_cast<engine::TransitionFade*>(director()->getRunningScene()), nullptr);
    frames(40);
    EXPECT_FALSE(manager->titleShowing);
    const std::vector<VxPlayGameListener*>& listeners = manager->getVxPlayGameListener();
    EXPECT_EQ(std::find(listeners.begin(), listeners.end(), static_cast<VxPlayGameListener*>(title)), listeners.end());
}

// Each row is played to the end and then the chooser is opened on a new title, so one pass checks
// both that the choice arrives and that it's stored. The picks work as two separate groups,
// opponent and game: 9-ball, Easy, 8-ball ends as the easy computer at 8-ball.
TEST_F(TitleSceneTest, TheChoosersPicksReachThePlaySceneAndAreRemembered)
{
    using C = MatchChooser;
    struct Case
    {
        const char* name;
        std::initializer_list<int> picks;
        int opponent;
        int gameKind;
    } cases[] = {
        {"nothing touched", {}, OPPONENT_FRIEND, 0},
        {"9-ball", {C::TAG_9_BALL}, OPPONENT_FRIEND, 1},
        {"the computer starts at Easy", {C::TAG_COMPUTER}, OPPONENT_COMPUTER_EASY, 0},
        {"a level picks the computer", {C::TAG_HARD}, OPPONENT_COMPUTER_HARD, 0},
        {"the computer keeps its last level",
         {C::TAG_MEDIUM, C::TAG_FRIEND, C::TAG_COMPUTER},
         OPPONENT_COMPUTER_MEDIUM,
         0},
        {"the last game tapped", {C::TAG_9_BALL, C::TAG_EASY, C::TAG_8_BALL}, OPPONENT_COMPUTER_EASY, 0},
        {"back to a friend", {C::TAG_HARD, C::TAG_9_BALL, C::TAG_FRIEND}, OPPONENT_FRIEND, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case from a fresh settings store: the chooser opens on the defaults.
        engine::UserDefault::getInstance()->reloadFromPath("");
        // Wrong values on purpose: the other mode, the other game (1 - 1 is 0, 1 - 0 is 1) and an
        // opponent that doesn't exist. The checks after the tap can then pass only if the factory
        // has set all three.
        PlayScene::m_gamemode = MODE_ONLINE;
        PlayScene::m_gamekind = 1 - c.gameKind;
        PlayScene::m_opponent = -1;
        int made = 0;
        MatchChoice seen;
        // The former round's factory refers to variables of that round, which no longer exist. It
        // has to go before the built-in factory is fetched.
        TitleDestinations::reset();
        // A copy, taken before the replacement below. A reference would end up naming the new
        // factory, which would then call itself without end.
        const TitleDestinations::MatchFactory real = TitleDestinations::twoPlayerGame();
        TitleDestinations::twoPlayerGame() = [&](const MatchChoice& choice) {
            ++made;
            seen = choice;
            real(choice); // sets the play scene's class-wide settings
            // An empty scene goes on stage, so the round tests the handover of the choice without
            // running a game.
            return engine::Scene::create();
        };
        TitleScene* title = start();
        ASSERT_NE(title, nullptr);
        playWith(title, c.picks);
        ASSERT_EQ(made, 1);
        EXPECT_EQ(seen.opponent, c.opponent);
        EXPECT_EQ(seen.gameKind, c.gameKind);
        EXPECT_EQ(PlayScene::m_gamemode, MODE_TWO_PLAYER);
        EXPECT_EQ(PlayScene::m_gamekind, c.gameKind);
        EXPECT_EQ(PlayScene::m_opponent, c.opponent);
        EXPECT_EQ(manager->getMatchChoice(), seen);
        // Lets the 0.5 s fade finish before the next title replaces the scene.
        frames(40);

        // The next visit opens on that pick.
        TitleScene* again = start();
        ASSERT_NE(again, nullptr);
        press(again, TitleScene::TAG_TWO_PLAYER);
        MatchChooser* popup = chooser(again);
        ASSERT_NE(popup, nullptr);
        // The stored choice must also show on the buttons: one opponent and one game are marked. A
        // level is marked only together with the computer, so with a friend picked Hard is not.
        EXPECT_EQ(popup->getChoice(), seen);
        EXPECT_EQ(popup->isPicked(C::TAG_FRIEND), c.opponent == OPPONENT_FRIEND);
        EXPECT_EQ(popup->isPicked(C::TAG_COMPUTER), c.opponent != OPPONENT_FRIEND);
        EXPECT_EQ(popup->isPicked(C::TAG_HARD), c.opponent == OPPONENT_COMPUTER_HARD);
        EXPECT_EQ(popup->isPicked(C::TAG_9_BALL), c.gameKind == 1);
        EXPECT_EQ(popup->isPicked(C::TAG_8_BALL), c.gameKind == 0);
        // Levels stay a tap away but quiet while a friend is picked.
        EXPECT_EQ(popup->getButton(C::TAG_EASY)->getOpacity(), c.opponent == OPPONENT_FRIEND ? C::QUIET_OPACITY : 255);
        popup->OnClick_Hide_End();
    }
}

// Both ways out are tried on the same title, so the second round also shows that the first left it
// usable. Picks are made before leaving, because a chooser that stores them on each tap instead of
// on PLAY would otherwise go unnoticed.
TEST_F(TitleSceneTest, TheChoosersCloseButtonAndTheBackKeyLeaveWithoutAGame)
{
    int made = 0;
    TitleDestinations::twoPlayerGame() = [&made](const MatchChoice&) {
        ++made;
        return engine::Scene::create();
    };
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    for (bool backKey : {false, true}) {
        SCOPED_TRACE(backKey ? "back key" : "close button");
        press(title, TitleScene::TAG_TWO_PLAYER);
        MatchChooser* popup = chooser(title);
        ASSERT_NE(popup, nullptr);
        pick(popup, MatchChooser::TAG_HARD);
        pick(popup, MatchChooser::TAG_9_BALL);
        if (backKey) {
            director()->getBackKeyDispatcher()->dispatchBackKey();
        } else {
            engine::Vec2 at = centre(popup->getCloseButton());
            tap(at.x, at.y);
        }
        frames(1);
        EXPECT_EQ(title->getTopPopup(), nullptr);
        EXPECT_EQ(made, 0);
        EXPECT_TRUE(title->isTouchEnabled());
        EXPECT_FALSE(title->isQuitShown());
        // Nothing is remembered from a chooser left without playing.
        EXPECT_EQ(manager->getMatchChoice(), MatchChoice());
    }
}

// Two ways of having nowhere to go: a factory that returns no scene, and no factory at all. In
// both cases the title has to stay on stage and take its touches back, which it gives up when a
// game starts.
TEST_F(TitleSceneTest, WithoutADestinationTheTitleStaysUsable)
{
    TitleDestinations::stageMap() = [] { return static_cast<engine::Scene*>(nullptr); };
    TitleDestinations::twoPlayerGame() = nullptr;
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    press(title, TitleScene::TAG_QUEST);
    // The second press works only if the failed quest before it has left the title open to
    // touches.
    playWith(title, {});
    frames(40);
    EXPECT_EQ(running<TitleScene>(), title);
    EXPECT_TRUE(title->isTouchEnabled());
}

// The way back is made by another factory, which has to be set here: the stage map asks AppScenes
// for a title and doesn't know this scene.
TEST_F(TitleSceneTest, QuestGoesToTheStageMapAndItsBackKeyReturns)
{
    AppScenes::title() = [] { return TitleScene::scene(); };
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    press(title, TitleScene::TAG_QUEST);
    EXPECT_EQ(eventItems().back(), "MAIN_GAME_STAGE");
    StageScene* stage = waitFor<StageScene>();
    ASSERT_NE(stage, nullptr);
    frames(40);
    director()->getBackKeyDispatcher()->dispatchBackKey(); // the map leaves half a second later
    // Half a second is 30 frames; the extra one lets the delayed step run. The map then reports
    // that it's leaving, and the title follows.
    frames(31);
    EXPECT_TRUE(stage->isLeaving());
    EXPECT_NE(waitFor<TitleScene>(), nullptr);
    frames(40);
    EXPECT_TRUE(manager->titleShowing);
}

} // namespace

namespace {

// The room can end while the title is on stage, by the opponent leaving or by a lost connection.
// No game was being played, so the wins must stay at 7 in the save file and in the player's data
// alike. "OppOut" shows that the event's name is matched without regard to case.
TEST_F(TitleSceneTest, RoomEndsShowAPopupAndChangeNoRecord)
{
    struct Case
    {
        const char* name;
        const char* text;
    };
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    frames(40);
    manager->getSaveData()->setWin(7);
    manager->getMyInfo()->winCount = 7;
    for (const Case& c : {Case{"OppOut", "Opponent left\nthe game"}, Case{"disconroom", "Room lost"}}) {
        SCOPED_TRACE(c.name);
        // The event is JSON within JSON: the inner object is written to text and travels as the
        // string ret_msg of the outer one. Nesting it as an object would not match what the
        // manager unpacks.
        Json::Value data(Json::objectValue);
        data["setdatacom"] = c.name;
        Json::Value event(Json::objectValue);
        event["command"] = "onsetdata";
        event["ret_code"] = "0";
        event["ret_msg"] = Json::FastWriter().write(data);
        AppManager::queueGameMessage(Json::FastWriter().write(event));
        // The message is queued, not handled in the call, so a few frames have to pass before the
        // popup can be expected.
        frames(3);
        PopLayer* popup = title->getTopPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(message(popup), c.text);
        EXPECT_EQ(manager->getSaveData()->getWin(), 7);
        EXPECT_EQ(manager->getMyInfo()->winCount, 7);
        EXPECT_FALSE(title->isTouchEnabled());
        tapOnPanel(popup, popup->getPopSize().width / 2, 65.0f);
        frames(1);
        EXPECT_EQ(title->getTopPopup(), nullptr);
        EXPECT_TRUE(title->isTouchEnabled());
    }
    // Off stage the title shows nothing.
    manager->titleShowing = false;
    // Calls the handler directly with the showing flag off, as when another scene has the stage.
    // The same event that opened a popup above must now be ignored. The flag is put back
    // afterwards because the manager is shared.
    title->onSetData(R"({"setdatacom":"oppout"})");
    EXPECT_EQ(title->getTopPopup(), nullptr);
    manager->titleShowing = true;
}

} // namespace

// Each device decides for itself who breaks, from the two records and ids, without asking the
// other. Fewer wins comes first, then more losses, then the smaller id in byte order, where an id
// that begins the other one is the smaller.
TEST(TitleSceneStrings, FewerWinsThenMoreLossesThenTheSmallerIdBreaks)
{
    struct Case
    {
        // The first pair of wins and losses is this device's record, the second pair the
        // opponent's.
        int w, l, W, L;
        const char* myId;
        const char* oppId;
        bool firstBreak;
    };
    const Case cases[] = {
        {3, 0, 5, 0, "b", "a", true},                                            // fewer wins breaks
        {5, 0, 3, 0, "a", "b", false},        {4, 2, 4, 1, "b", "a", true},      // then more losses
        {4, 1, 4, 2, "a", "b", false},        {4, 1, 4, 1, "p1", "p2", true},    // equal records: the smaller id
        {4, 1, 4, 1, "p2", "p1", false},      {0, 0, 0, 0, "abc", "abcd", true}, // an id that begins the other one
        {0, 0, 0, 0, "abcd", "abc", false},   {0, 0, 0, 0, "", "x", true},
        {0, 0, 0, 0, "\xc3\xa9", "z", false}, // bytes above 127 are larger
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " " << c.l << " " << c.W << " " << c.L << " " << c.myId << " "
                                        << c.oppId);
        const bool mine = TitleScene::decideFirstBreak(c.w, c.l, c.W, c.L, c.myId, c.oppId);
        // The other device sees the same two records the other way round.
        const bool theirs = TitleScene::decideFirstBreak(c.W, c.L, c.w, c.l, c.oppId, c.myId);
        EXPECT_EQ(mine, c.firstBreak);
        EXPECT_NE(mine, theirs) << "exactly one device breaks";
    }
}

// Three outcomes for a peer's record: version 1 with its fields in order starts the match, a
// version of 0 or none is refused with a popup and "leavematch", and the rest is ignored without a
// trace. A missing version counts as 0, which is how a peer that doesn't send one is recognised.
TEST_F(TitleSceneTest, ThePeersRecordStartsTheMatchOnlyAtProtocolVersionOne)
{
    struct Case
    {
        const char* what;
        const char* message;
        bool starts;
        bool refused;
    };
    const Case cases[] = {
        {"version 1", R"({"command": "sendsavedata", "win": 4, "lose": 1, "ver": 1, "country": "FR"})", true, false},
        {"version 0", R"({"command": "sendsavedata", "win": 4, "lose": 1, "ver": 0, "country": "FR"})", false, true},
        {"no version", R"({"command": "SendSaveData", "win": 4, "lose": 1})", false, true},
        {"version 2", R"({"command": "sendsavedata", "win": 4, "lose": 1, "ver": 2, "country": "FR"})", false, false},
        {"no wins", R"({"command": "sendsavedata", "lose": 1, "ver": 1})", false, false},
        {"a version that is text", R"({"command": "sendsavedata", "win": 4, "lose": 1, "ver": "1"})", false, false},
        {"another command", R"({"command": "sendsavedat", "win": 4, "lose": 1, "ver": 1})", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int made = 0;
        TitleDestinations::onlineGame() = [&made] {
            ++made;
            return engine::Scene::create();
        };
        TitleScene* title = start();
        ASSERT_NE(title, nullptr);
        frames(40);
        // Drops what building the title may have sent, so that the lists compared below hold just
        // the answer to the message.
        commands.clear();
        PlayerDataInfo* mine = manager->getMyInfo();
        PlayerDataInfo* opp = manager->getOppInfo();
        // This player has 4 wins and 1 loss, the same as the peer's message brings, so the ids
        // decide: "p2" is larger than "p1" and doesn't break. The first-break flag is set to true
        // beforehand, so the change to false can be seen.
        mine->winCount = 4;
        mine->loseCount = 1;
        mine->playerId = "p2";
        opp->playerId = "p1";
        // The opponent's record starts at zero; a message that is ignored must leave it there, and
        // one that starts a match must fill in 4 and 1.
        opp->winCount = opp->loseCount = 0;
        *manager->firstBreak = true;
        PlayScene::m_gamemode = MODE_TWO_PLAYER;
        title->onMessage(c.message);
        EXPECT_EQ(made, c.starts ? 1 : 0);
        EXPECT_EQ(title->isMatchStarting(), c.starts);
        if (c.starts) {
            EXPECT_FALSE(title->isTouchEnabled());
        }
        if (c.starts) {
            // The match starts within the call: the scene is made once, the service is told, and
            // the opponent's data are in place.
            EXPECT_EQ(commands, std::vector<std::string>{"gamestart"});
            EXPECT_EQ(opp->winCount, 4);
            EXPECT_EQ(opp->loseCount, 1);
            EXPECT_EQ(opp->country, "FR");
            // Equal records: the larger id waits for the other device's rack.
            EXPECT_FALSE(*manager->firstBreak);
            // A second record does not start a second match.
            title->onMessage(c.message);
            EXPECT_EQ(made, 1);
        } else if (c.refused) {
            // A refused peer means the room is of no use, so the service is told to leave it. The
            // first-break flag stays as it was, because no decision was made.
            EXPECT_EQ(commands, std::vector<std::string>{"leavematch"});
            PopLayer* popup = title->getTopPopup();
            ASSERT_NE(popup, nullptr);
            EXPECT_EQ(message(popup), "Update the game\nto play online");
            EXPECT_TRUE(*manager->firstBreak);
            // OK closes it; the title is usable again.
            frames(1);
            tapOnPanel(popup, popup->getPopSize().width / 2, 65);
            EXPECT_TRUE(title->getChildLayers().empty());
            EXPECT_TRUE(title->isTouchEnabled());
        } else {
            // No command, no popup and no change to the opponent: the title goes on waiting as if
            // the message had not come.
            EXPECT_TRUE(commands.empty());
            EXPECT_EQ(title->getTopPopup(), nullptr);
            EXPECT_EQ(opp->winCount, 0);
        }
        // A started match leaves a fade running. It has to end before the next row starts its own
        // title.
        frames(40);
    }
}

// The first pair of brackets fetches the factory, the second calls it. Mode and game are set to
// the other values first, so both must be written by the factory; they belong to the class, not to
// the scene it returns.
TEST_F(TitleSceneTest, TheOnlineGameIsAnEightBallOnlinePlayScene)
{
    PlayScene::m_gamemode = MODE_TWO_PLAYER;
    PlayScene::m_gamekind = 1;
    EXPECT_NE(TitleDestinations::onlineGame()(), nullptr);
    EXPECT_EQ(PlayScene::m_gamemode, MODE_ONLINE);
    EXPECT_EQ(PlayScene::m_gamekind, 0);
}

namespace {

// The title's ONLINE button to a match and back, with the service's events
// and the peer's messages delivered as the host delivers them.
class TitleOnlineFlowTest : public TitleSceneTest
{
protected:
    // Wraps a text in the service's event envelope and puts it in the queue the host uses, then
    // gives it three frames to arrive. ret_code stays "0" even for an error event, which is told
    // apart by its command.
    void deliver(const char* command, const std::string& text)
    {
        Json::Value event(Json::objectValue);
        event["command"] = command;
        event["ret_code"] = "0";
        event["ret_msg"] = text;
        AppManager::queueGameMessage(Json::FastWriter().write(event));
        frames(3);
    }
    // Commands sent since the last call, peer messages as "sendmessage:<command>".
    std::vector<std::string> takeSent()
    {
        // Reads the host's own list, separate from the names collected by the reply hook, and
        // empties it. Calling it and ignoring the result is the way to discard what came before a
        // step.
        const std::vector<std::string> names = sentCommandNames(m_host->gameCommands);
        m_host->gameCommands.clear();
        return names;
    }
    static bool has(const std::vector<std::string>& names, const std::string& name)
    {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    void TearDown() override
    {
        // An online match leaves the class-wide mode at online, and it outlives the test. It's set
        // back so that later tests find the two-player mode.
        TitleSceneTest::TearDown();
        PlayScene::m_gamemode = MODE_TWO_PLAYER;
    }
};

// One pass through a whole online visit, where the order of the events is the point: request, both
// players' data, exchange of records, game, the opponent leaving, and the title again. The
// player's record starts at 2 wins and 0 losses, against 5 and 1 for the peer.
TEST_F(TitleOnlineFlowTest, OnlineLeadsThroughTheRoomToAGameAndBackToTheTitle)
{
    AppScenes::title() = [] { return TitleScene::scene(); };
    manager->signedIn = true;
    manager->getSaveData()->setWin(2);
    manager->getMyInfo()->winCount = 2;
    manager->getMyInfo()->loseCount = 0;
    TitleScene* title = start();
    ASSERT_NE(title, nullptr);
    frames(40);
    takeSent();

    // Waiting: the request went out, the title says so and holds still.
    press(title, TitleScene::TAG_ONLINE);
    EXPECT_EQ(takeSent(), (std::vector<std::string>{"startmatch"}));
    EXPECT_FALSE(title->isTouchEnabled());
    ASSERT_NE(title->getWaitingPopup(), nullptr);
    // The waiting popup is also the topmost one, so touches and the back key go to it and not to
    // the title beneath.
    EXPECT_EQ(title->getTopPopup(), title->getWaitingPopup());
    EXPECT_EQ(message(title->getWaitingPopup()), "Looking\nfor someone");

    // The room: both records, then this player's record goes to the peer.
    deliver("onsetdata", R"({"setdatacom":"setmy","name":"Ann","realname":"Ann","id":"p1","room":"r1"})");
    deliver("onsetdata", R"({"setdatacom":"setopp","name":"Bob","id":"p2","room":"r1"})");
    // One record goes out for the two room events together. The title stays on stage, since the
    // match can't start before the peer's own record has come.
    EXPECT_EQ(takeSent(), (std::vector<std::string>{"sendmessage:sendsavedata"}));
    EXPECT_EQ(manager->getOppInfo()->name, "Bob");
    EXPECT_EQ(running<TitleScene>(), title);

    // The peer's record: more wins, so this device breaks.
    deliver("onmessage", R"({"command":"sendsavedata","win":5,"lose":1,"ver":1,"country":"FR"})");
    // The breaker's scene racks as it is built, before the service hears the game start.
    EXPECT_EQ(takeSent(), (std::vector<std::string>{"sendmessage:msg_main_init", "gamestart"}));
    PlayScene* play = waitFor<PlayScene>();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(PlayScene::m_gamemode, MODE_ONLINE);
    // This device has 2 wins and the peer 5. Fewer wins breaks, so the losses and ids aren't
    // looked at.
    EXPECT_TRUE(*manager->firstBreak);
    EXPECT_TRUE(manager->playShowing);
    EXPECT_FALSE(manager->titleShowing);
    EXPECT_TRUE(play->isPingTickRunning());
    // Two seconds for the fade to end and the game to get going; after that the play scene's
    // manager exists and runs.
    frames(120);
    ASSERT_NE(play->getManager(), nullptr);
    EXPECT_TRUE(play->getManager()->gameRunning);
    // The title that started the match leaves no room behind.
    EXPECT_FALSE(has(takeSent(), "leavematch"));
    // The pending flag marks a room that no match has taken over yet. It must be down once the
    // game has started, because a title that leaves with it set tells the service to give the room
    // up.
    EXPECT_FALSE(manager->roomPending);

    // The peer's ping is answered.
    deliver("onmessage", R"({"command":"ping"})");
    EXPECT_EQ(takeSent(), (std::vector<std::string>{"sendmessage:pingack"}));

    // The opponent leaves: the win, the popup, and OK goes back to the title.
    deliver("onsetdata", R"({"setdatacom":"oppout","room":"r1"})");
    // The opponent leaving in a running game counts as a win, 2 + 1 = 3, unlike the same event on
    // the title, which changes no record.
    EXPECT_EQ(manager->getSaveData()->getWin(), 3);
    EXPECT_FALSE(play->getManager()->gameRunning);
    PopLayer* popup = nullptr;
    // Keeps the last layer of the list, the one on top. If that isn't a popup the cast gives null
    // and the check below fails.
    for (_LayerData* layer : play->getChildLayers())
        popup = dynamic_cast<PopLayer*>(layer->layer);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(message(popup), "Opponent left\nthe game");
    tapOnPanel(popup, popup->getPopSize().width / 2, 65);
    EXPECT_TRUE(has(takeSent(), "leavematch"));
    TitleScene* back = waitFor<TitleScene>();
    ASSERT_NE(back, nullptr);
    frames(60);
    EXPECT_TRUE(manager->titleShowing);
    EXPECT_FALSE(manager->playShowing);
    // Still 3 after going back: leaving the play scene must neither count the win again nor add a
    // loss for this player.
    EXPECT_EQ(manager->getSaveData()->getWin(), 3);
    EXPECT_EQ(manager->getSaveData()->getLose(), 0);

    // And ONLINE again looks for the next match.
    frames(200);
    takeSent();
    press(back, TitleScene::TAG_ONLINE);
    EXPECT_EQ(takeSent(), (std::vector<std::string>{"startmatch"}));
}

} // namespace

namespace {

// A title that leaves for another screen while it holds a room has to send "leavematch", or the
// opponent would wait in it. If the opponent has left first the room is over and nothing may be
// sent. In both cases the pending flag must be down afterwards.
TEST_F(TitleOnlineFlowTest, ATitleLeftForAnotherScreenLeavesTheRoomItWasGiven)
{
    struct Case
    {
        const char* name;
        bool roomEnded; // the opponent left before this player went elsewhere
    };
    for (const Case& c : {Case{"room open", false}, Case{"room ended", true}}) {
        SCOPED_TRACE(c.name);
        TitleDestinations::stageMap() = [] { return engine::Scene::create(); };
        manager->signedIn = true;
        TitleScene* title = start();
        ASSERT_NE(title, nullptr);
        frames(40);
        press(title, TitleScene::TAG_ONLINE);
        deliver("onsetdata", R"({"setdatacom":"setopp","name":"Bob","id":"p2","room":"r1"})");
        // The flag goes up with the opponent's data, before any match has started.
        EXPECT_TRUE(manager->roomPending);
        if (c.roomEnded) {
            deliver("onsetdata", R"({"setdatacom":"oppout","room":"r1"})");
            PopLayer* popup = title->getTopPopup();
            ASSERT_NE(popup, nullptr);
            // Closes the popup about the opponent, so the quest button underneath can be pressed
            // afterwards.
            tapOnPanel(popup, popup->getPopSize().width / 2, 65);
        }
        // Outlasts the touch pause that followed the request; the commands gathered so far are
        // then discarded, so a "leavematch" found later comes from leaving the title.
        frames(200);
        takeSent();
        if (c.roomEnded) {
            press(title, TitleScene::TAG_QUEST);
        } else {
            // The wait for the match is on screen, so no button of the title
            // is free: another screen takes its place (as an invitation does).
            ASSERT_NE(title->getWaitingPopup(), nullptr);
            director()->replaceScene(engine::Scene::create());
        }
        frames(60);
        EXPECT_EQ(running<TitleScene>(), nullptr);
        EXPECT_EQ(has(takeSent(), "leavematch"), !c.roomEnded);
        EXPECT_FALSE(manager->roomPending);
    }
}

} // namespace

namespace {

// Every way the wait for an opponent ends leaves the title usable: the
// player's own cancel tells the service, the service's ends show why.
TEST_F(TitleOnlineFlowTest, TheWaitForAnOpponentEndsByCancelErrorOrRoomEnd)
{
    // One way for the wait to end, given as an action on the title, with what it should leave
    // behind: whether the service is told, and which message is shown. Only the player's own
    // cancel sends "leavematch", since in the other cases the service itself has ended the search
    // or the room.
    struct Case
    {
        const char* name;
        std::function<void(TitleScene*)> end;
        bool sendsLeave;
        const char* popupAfter; // the message then on top, or null for none
    };
    const Case cases[] = {
        {"its close button",
         [this](TitleScene* title) {
             engine::Vec2 at = centre(title->getWaitingPopup()->getCloseButton());
             tap(at.x, at.y);
         },
         true, nullptr},
        {"the back key", [this](TitleScene*) { director()->getBackKeyDispatcher()->dispatchBackKey(); }, true, nullptr},
        {"no opponent found", [this](TitleScene*) { deliver("onerror", "No opponent was found."); }, false,
         "\n[No opponent was found.]"},
        {"the room found, then the opponent gone",
         [this](TitleScene*) {
             // The room is found and lost without the peer's record in between, so the pending
             // flag goes up and has to come down again.
             deliver("onsetdata", R"({"setdatacom":"setopp","name":"Bob","id":"p2","room":"r1"})");
             deliver("onsetdata", R"({"setdatacom":"oppout","room":"r1"})");
         },
         false, "Opponent left\nthe game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->signedIn = true;
        TitleScene* title = start();
        ASSERT_NE(title, nullptr);
        frames(40);
        press(title, TitleScene::TAG_ONLINE);
        ASSERT_NE(title->getWaitingPopup(), nullptr);
        // The touch pause of the request runs out first.
        frames(200);
        takeSent();
        // The action runs on a title that has been waiting for 200 frames, with the command list
        // just emptied. What is sent from here on belongs to the way the wait ended.
        c.end(title);
        frames(2);
        EXPECT_EQ(title->getWaitingPopup(), nullptr);
        EXPECT_EQ(has(takeSent(), "leavematch"), c.sendsLeave);
        EXPECT_FALSE(manager->roomPending);
        PopLayer* top = title->getTopPopup();
        // A message leaves one popup to confirm. The cancels leave none, and in either case the
        // title must end with no popup and with its touches back.
        if (c.popupAfter) {
            ASSERT_NE(top, nullptr);
            EXPECT_EQ(message(top), c.popupAfter);
            tapOnPanel(top, top->getPopSize().width / 2, 65);
            frames(2);
        }
        EXPECT_EQ(title->getTopPopup(), nullptr);
        EXPECT_TRUE(title->isTouchEnabled());
        // And ONLINE looks again.
        press(title, TitleScene::TAG_ONLINE);
        // A search that had not been properly ended would show here: the second press would be
        // blocked or send something more than this one command.
        EXPECT_EQ(takeSent(), (std::vector<std::string>{"startmatch"}));
        EXPECT_NE(title->getWaitingPopup(), nullptr);
        // The next case starts on a fresh title; this one's search is over.
        engine::Vec2 at = centre(title->getWaitingPopup()->getCloseButton());
        // The close button's position was worked out before this wait, which is fine because the
        // popup doesn't move. The tap has to come after it, when the pause of the new request is
        // over.
        frames(200);
        tap(at.x, at.y);
        takeSent();
    }
}

} // namespace
