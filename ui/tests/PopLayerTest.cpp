/*
 * Exercises a modal popup layer through simulated taps, back key presses and direct calls, and
 * checks its layout, its callbacks and the way it closes. The fixture puts a recording screen into
 * a running scene, and the tests add popups on top of it as child layers. The popups call back
 * into that screen, which appends a word per call to one list, so comparing the whole list checks
 * which callbacks ran, how often and in what order. Closing is judged by the screen's child layers
 * and by whether touch has come back to the layer underneath.
 */
#include "app/tests/ShellFixture.h"

#include "ui/PopLayer.h"
#include "ui/TouchSprite.h"

#include "engine/BackKeyDispatcher.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"

namespace {

// Target of the popup callbacks. Each handler appends its own word, so a callback that runs twice
// or out of order changes the list and fails the comparison.
class Screen : public VxLayer
{
public:
    static Screen* create()
    {
        // The new object is autoreleased, so something must retain it before the pool drains;
        // SetUp does that by adding it to the scene.
        auto* screen = new Screen();
        screen->init();
        screen->autorelease();
        return screen;
    }
    void onYes() { calls.push_back("yes"); }
    void onNo() { calls.push_back("no"); }
    void onOk() { calls.push_back("ok"); }
    void onHide() { calls.push_back("hide"); }
    void onDismiss() { calls.push_back("dismiss"); }
    // The two pointers are only printed as integers and never dereferenced, so tests can pass
    // small numbers cast to pointers. Passing 3 and 4 records "yesData:3,4".
    void onYesData(void* a, void* b)
    {
        calls.push_back("yesData:" + std::to_string(reinterpret_cast<intptr_t>(a)) + "," +
                        std::to_string(reinterpret_cast<intptr_t>(b)));
    }
    std::vector<std::string> calls;

protected:
    Screen() = default;
};

// Each test starts with a fresh screen in a running scene and an empty call list.
class PopLayerTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        writePopupPictures();
        // Gives the click effect a name and a file, which the button test relies on when it counts
        // played effects.
        writeStringPlist("raw/SoundEffects.plist", {{"BTN_CLICK", "btn_click.wav"}});
        writeFile(resPath("mfx/btn_click.wav"), "RIFF");
        manager = AppManager::sharedAppManager();
        engine::Scene* scene = engine::Scene::create();
        screen = Screen::create();
        scene->addChild(screen);
        director()->runWithScene(scene);
        frames(1);
    }

    // The panel is 400 x 280 centred at (240, 400): panel point (x, y) is at (40 + x, 260 + y).
    PopLayer* openPopup()
    {
        // Opens an empty popup above the screen. Tests that use it add their buttons while the
        // popup is already showing.
        PopLayer* popup = PopLayer::create();
        EXPECT_NE(popup, nullptr);
        screen->addLayer(popup, true, 100);
        frames(1);
        return popup;
    }

    // Holds only for the default panel size: after setPopSize the panel's corner is no longer at
    // (40, 260). For example, the close button at (374, 254) is tapped at (414, 514).
    void tapPanel(float x, float y) { tap(40.0f + x, 260.0f + y); }

    // This is a running total, so compare it with a value read just before the tap, not with a
    // fixed number.
    unsigned int clicksPlayed() const { return engine::AudioEngine::getInstance()->getPlayedEffectCount(); }

    AppManager* manager = nullptr;
    // Not an owning pointer: the scene keeps the screen alive, so a test that replaces the scene
    // must retain the screen first.
    Screen* screen = nullptr;
};

TEST_F(PopLayerTest, NewPopupLayout)
{
    PopLayer* popup = openPopup();
    EXPECT_EQ(popup->getOpacity(), 100);
    EXPECT_EQ(popup->getColor(), engine::Color3B(0, 0, 0));
    ASSERT_NE(popup->getPanel(), nullptr);
    EXPECT_EQ(popup->getPanel()->getContentSize(), engine::Size(400, 280));
    EXPECT_EQ(popup->getPanel()->getPosition(), engine::Vec2(240, 400));
    EXPECT_EQ(popup->getPanel()->getCapInsets(), engine::Rect(21, 21, 6, 6));
    ASSERT_NE(popup->getCloseButton(), nullptr);
    EXPECT_EQ(popup->getCloseButton()->getPosition(), engine::Vec2(374, 254));
    EXPECT_NE(popup->getCloseButton()->getSelectedImage(), nullptr);
    ASSERT_NE(popup->getMessageLabel(), nullptr);
    EXPECT_EQ(popup->getMessageLabel()->getPosition(), engine::Vec2(200, 180));
    // The text is 42 narrower than the 400-wide panel, which leaves 21 on each side when centred.
    EXPECT_EQ(popup->getMessageLabel()->getDimensions().width, 358);
    EXPECT_EQ(popup->getMessageLabel()->getColor(), engine::Color3B(0, 0, 0));
    // Adding the popup has switched off touch on the screen below.
    EXPECT_FALSE(screen->isTouchEnabled());
}

TEST_F(PopLayerTest, SizeAndMessagePosition)
{
    PopLayer* popup = openPopup();
    popup->setPopSize(300, 200);
    // The close button keeps 26 from the right and top edges: 300 - 26 = 274 and 200 - 26 = 174.
    EXPECT_EQ(popup->getCloseButton()->getPosition(), engine::Vec2(274, 174));
    // The message starts 40 above the middle: 200 / 2 + 40 = 140 here, and 280 / 2 + 40 = 180 at
    // the default size.
    EXPECT_EQ(popup->getMessageLabel()->getPosition(), engine::Vec2(150, 140));
    // With a height of 200, fractions run linearly from 31 to 189, so 0.5 gives 31 + 0.5 * 158 =
    // 110. Values outside 0 to 1 are clamped, as 2 and -1 show.
    struct Case
    {
        float f;
        float y;
    } cases[] = {{0.0f, 31.0f}, {1.0f, 189.0f}, {0.5f, 110.0f}, {2.0f, 189.0f}, {-1.0f, 31.0f}};
    for (const Case& c : cases) {
        popup->setMessagePositionY(c.f);
        EXPECT_FLOAT_EQ(popup->getMessageLabel()->getPositionY(), c.y) << c.f;
    }
    popup->setMessage("Hello");
    EXPECT_EQ(popup->getMessageLabel()->getString(), "Hello");
}

TEST_F(PopLayerTest, EachButtonCallsItsCallbackAndCloses)
{
    struct Case
    {
        const char* name;
        std::function<void(PopLayer*)> add;
        std::string call;
    };
    std::vector<Case> cases = {
        {"yes",
         [this](PopLayer* p) {
             p->addYesBtn("common/small_yes.png", 200, 65, screen, callfunc_selector(Screen::onYes));
         },
         "yes"},
        {"no",
         [this](PopLayer* p) { p->addNoBtn("common/small_no.png", 200, 65, screen, callfunc_selector(Screen::onNo)); },
         "no"},
        {"ok",
         [this](PopLayer* p) { p->addOkBtn("common/small_ok.png", 200, 65, screen, callfunc_selector(Screen::onOk)); },
         "ok"},
    };
    for (const Case& c : cases) {
        // All cases share one screen, so the previous case's call has to be dropped first.
        screen->calls.clear();
        PopLayer* popup = PopLayer::create();
        // Here the button is added before the popup is on the screen, the reverse of the order
        // used with openPopup.
        c.add(popup);
        screen->addLayer(popup, true, 100);
        frames(1);
        unsigned int before = clicksPlayed();
        tapPanel(200, 65);
        // The exact match also rules out a second call or another button's callback.
        EXPECT_EQ(screen->calls, (std::vector<std::string>{c.call})) << c.name;
        EXPECT_EQ(clicksPlayed(), before + 1) << c.name;
        EXPECT_TRUE(screen->getChildLayers().empty()) << c.name;
        EXPECT_TRUE(screen->isTouchEnabled()) << c.name;
    }
}

TEST_F(PopLayerTest, ButtonsSitAtTheirPlacesAndOrders)
{
    PopLayer* popup = openPopup();
    TouchSprite* yes = popup->addYesBtn("common/small_yes.png", 100, 65, screen, callfunc_selector(Screen::onYes));
    TouchSprite* no = popup->addNoBtn("common/small_no.png", "common/small_yes.png", 300, 65, screen,
                                      callfunc_selector(Screen::onNo));
    TouchSprite* ok = popup->addOkBtn("common/small_ok.png", 200, 150, screen, callfunc_selector(Screen::onOk));
    ASSERT_TRUE(yes && no && ok);
    EXPECT_EQ(yes->getParent(), popup->getPanel());
    EXPECT_EQ(yes->getLocalZOrder(), PopLayer::Z_YES);
    EXPECT_EQ(no->getLocalZOrder(), PopLayer::Z_NO);
    EXPECT_EQ(ok->getLocalZOrder(), PopLayer::Z_OK);
    EXPECT_EQ(yes->getPosition(), engine::Vec2(100, 65));
    // The one-picture form makes a dimmer, slightly smaller pressed picture.
    ASSERT_NE(yes->getSelectedImage(), nullptr);
    EXPECT_EQ(yes->getSelectedImage()->getOpacity(), 200);
    EXPECT_EQ(yes->getSelectedImage()->getColor(), engine::Color3B(200, 200, 200));
    EXPECT_FLOAT_EQ(yes->getSelectedImage()->getScale(), 149.0f / 150.0f); // one px less than the 150-px picture
    // A picture that can't be loaded gives a null button, so callers must check the result.
    EXPECT_EQ(popup->addYesBtn("common/absent.png", 0, 0, screen, callfunc_selector(Screen::onYes)), nullptr);
}

TEST_F(PopLayerTest, YesWithDataIsUsedWithoutAPlainYes)
{
    PopLayer* popup = openPopup();
    // The button has no plain callback, which leaves the data callback as the one to run.
    popup->addYesBtn("common/small_yes.png", 200, 65, nullptr, nullptr);
    popup->setYesDataFunc(screen, callfuncDD_selector(Screen::onYesData), reinterpret_cast<void*>(3),
                          reinterpret_cast<void*>(4));
    tapPanel(200, 65);
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"yesData:3,4"}));
}

TEST_F(PopLayerTest, CloseButtonCallsTheCloseCallback)
{
    PopLayer* popup = openPopup();
    popup->setHideClickFunc(screen, callfunc_selector(Screen::onHide));
    tapPanel(374, 254);
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"hide"}));
    EXPECT_TRUE(screen->getChildLayers().empty());
}

TEST_F(PopLayerTest, ClosesOnlyOnce)
{
    PopLayer* popup = openPopup();
    popup->addOkBtn("common/small_ok.png", 200, 65, screen, callfunc_selector(Screen::onOk));
    // Closing takes the popup off the screen, so this extra reference keeps it valid for the calls
    // that follow.
    popup->retain();
    popup->OnClick_Hide_End();
    EXPECT_TRUE(popup->isClosed());
    // A second press that arrives anyway does nothing.
    bool result = popup->okCallBack(nullptr, nullptr, CLICK_ENDED, 0, true);
    (void)result;
    popup->OnClick_Hide_End();
    // The OK callback is registered, yet the late press does not reach it once the popup is
    // closed.
    EXPECT_TRUE(screen->calls.empty());
    popup->release();
}

TEST_F(PopLayerTest, BackKeyWithHiddenCloseButtonCallsNoThenOkAndCloses)
{
    PopLayer* popup = openPopup();
    popup->hide_Back_Btn();
    popup->addYesBtn("common/small_yes.png", 100, 65, screen, callfunc_selector(Screen::onYes));
    popup->addNoBtn("common/small_no.png", 300, 65, screen, callfunc_selector(Screen::onNo));
    popup->addOkBtn("common/small_ok.png", 200, 150, screen, callfunc_selector(Screen::onOk));
    popup->setHideClickFunc(screen, callfunc_selector(Screen::onHide));
    EXPECT_TRUE(director()->getBackKeyDispatcher()->dispatchBackKey());
    // With the close button hidden, the back key runs neither the yes callback nor the hide
    // callback, though both are set.
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"no", "ok"}));
    EXPECT_TRUE(screen->getChildLayers().empty());
}

TEST_F(PopLayerTest, BackKeyWithCloseButtonCallsNoThenClose)
{
    PopLayer* popup = openPopup();
    popup->addNoBtn("common/small_no.png", 300, 65, screen, callfunc_selector(Screen::onNo));
    popup->addOkBtn("common/small_ok.png", 200, 150, screen, callfunc_selector(Screen::onOk));
    popup->setHideClickFunc(screen, callfunc_selector(Screen::onHide));
    director()->getBackKeyDispatcher()->dispatchBackKey();
    // With the close button present, the hide callback takes the place of OK, which stays silent.
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"no", "hide"}));
}

TEST_F(PopLayerTest, SecondModalPopupBlocksTheFirstUntilItCloses)
{
    PopLayer* first = openPopup();
    first->addOkBtn("common/small_ok.png", 100, 65, screen, callfunc_selector(Screen::onOk));
    PopLayer* second = PopLayer::create();
    second->addNoBtn("common/small_no.png", 300, 65, screen, callfunc_selector(Screen::onNo));
    // The second popup has the same size and place as the first but a higher order, 110 against
    // 100.
    screen->addLayer(second, true, 110);
    frames(1);
    EXPECT_FALSE(first->isTouchEnabled());

    tapPanel(100, 65); // the first popup's OK, blocked
    EXPECT_TRUE(screen->calls.empty());
    // The back key goes to the upper popup only.
    director()->getBackKeyDispatcher()->dispatchBackKey();
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"no"}));
    EXPECT_TRUE(first->isTouchEnabled());
    // Only the upper popup has closed. Touch returns one level at a time, so the screen stays
    // blocked until the first popup closes too.
    EXPECT_FALSE(screen->isTouchEnabled());

    tapPanel(100, 65);
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"no", "ok"}));
    EXPECT_TRUE(screen->isTouchEnabled());
}

TEST_F(PopLayerTest, PopupTakenDownWithItsScreenTellsTheDismissCallback)
{
    PopLayer* popup = openPopup();
    popup->setNoClickFunc(screen, callfunc_selector(Screen::onDismiss));
    // Keeps the screen, and with it the call list, readable after its scene has been replaced.
    screen->retain();
    director()->replaceScene(engine::Scene::create());
    frames(1);
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"dismiss"}));
    screen->release();
}

TEST_F(PopLayerTest, ClosedPopupDoesNotCallTheDismissCallback)
{
    PopLayer* popup = openPopup();
    popup->setNoClickFunc(screen, callfunc_selector(Screen::onDismiss));
    // An ordinary close must not count as a dismissal, unlike the scene change in the test above.
    popup->OnClick_Hide_End();
    EXPECT_TRUE(screen->calls.empty());
}

TEST_F(PopLayerTest, HiddenPanelAndBackground)
{
    writePicture("common/badge.png", 10, 10);
    PopLayer* popup = openPopup();
    popup->hide_Back_Img();
    // The panel is made transparent rather than removed, so it can still hold children such as the
    // badge.
    EXPECT_EQ(popup->getPanel()->getOpacity(), 0);
    engine::Sprite* badge = engine::Sprite::create("common/badge.png");
    popup->setBackground(badge, 0.5f, 0.25f);
    EXPECT_EQ(badge->getParent(), popup->getPanel());
    // The fractions are taken of the panel size: 0.5 * 400 = 200 and 0.25 * 280 = 70.
    EXPECT_EQ(badge->getPosition(), engine::Vec2(200, 70));
    EXPECT_EQ(badge->getLocalZOrder(), 5);
}

} // namespace
