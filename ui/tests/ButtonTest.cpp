/*
 * Drives buttons with simulated touches and checks which callbacks reach their owner and which
 * picture shows. The fixture puts a VxLayer on stage, addButton places a 40 x 40 button on it, and
 * Owner records each callback for the test to compare. Touches go through the dispatcher, so a
 * test also covers registration and hit testing. Tiled sprites and the click rule are checked at
 * the end, the latter without a stage.
 */
#include "app/tests/ShellFixture.h"

#include "ui/ClickRule.h"
#include "ui/TiledSprite.h"
#include "ui/TouchSprite.h"
#include "ui/VxLayer.h"

#include "engine/Scene.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"

namespace {

// One callback as Owner received it; the sender is kept apart, in lastSender.
struct Click
{
    tagCLICK_EVENT_ID phase;
    bool inside;
    int tag;
};

// A button owner that records its callbacks and answers CLICK_BEGAN with `claim`.
class Owner : public engine::Ref
{
public:
    bool onClick(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int tag, bool inside)
    {
        // The click is recorded before the answer is given, so a refused CLICK_BEGAN still shows
        // up in the list.
        clicks.push_back(Click{phase, inside, tag});
        lastSender = sender;
        return claim;
    }
    std::vector<Click> clicks;
    engine::Ref* lastSender = nullptr;
    bool claim = true;
};

class ButtonTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        writePicture("btn/normal.png", 40, 40);
        writePicture("btn/pressed.png", 40, 40);
        writePicture("btn/off.png", 40, 40);
        engine::Scene* scene = engine::Scene::create();
        layer = VxLayer::create();
        scene->addChild(layer);
        director()->runWithScene(scene);
        // After this frame the scene is running, so a button added later is registered for touches
        // at once, without another frame.
        frames(1);
    }

    // A button centred at (100, 100), 40 x 40: it covers 80..120 on both axes.
    TouchSprite* addButton(const char* selected = "btn/pressed.png", const char* disabled = "btn/off.png")
    {
        // The button calls back into the fixture's owner. Its tag, 7, is what the tap test expects
        // to find in each recorded click.
        TouchSprite* button =
            TouchSprite::create("btn/normal.png", selected, disabled, &owner, click_selector(Owner::onClick));
        EXPECT_NE(button, nullptr);
        button->setPosition(100.0f, 100.0f);
        button->setTag(7);
        layer->addChild(button);
        return button;
    }

    std::vector<tagCLICK_EVENT_ID> phases() const
    {
        // Keeps only the phases, so that a test can compare a whole sequence in one check.
        std::vector<tagCLICK_EVENT_ID> out;
        for (const Click& c : owner.clicks)
            out.push_back(c.phase);
        return out;
    }

    Owner owner;
    VxLayer* layer = nullptr;
};

TEST_F(ButtonTest, PicturesAreChildrenWithTheirTagsAndOrder)
{
    TouchSprite* button = addButton();
    EXPECT_EQ(button->getContentSize(), engine::Size(40, 40));
    EXPECT_EQ(button->getChildByTag(TouchSprite::TAG_NORMAL), button->getNormalImage());
    EXPECT_EQ(button->getChildByTag(TouchSprite::TAG_SELECTED), button->getSelectedImage());
    EXPECT_EQ(button->getChildByTag(TouchSprite::TAG_DISABLED), button->getDisabledImage());
    // The orders are fixed and all negative, so children added at 0 or above sort after the three
    // pictures.
    EXPECT_EQ(button->getNormalImage()->getLocalZOrder(), -30);
    EXPECT_EQ(button->getSelectedImage()->getLocalZOrder(), -20);
    EXPECT_EQ(button->getDisabledImage()->getLocalZOrder(), -10);
    EXPECT_EQ(button->getNormalImage()->getAnchorPoint(), engine::Vec2(0, 0));
    EXPECT_TRUE(button->getNormalImage()->isVisible());
    EXPECT_FALSE(button->getSelectedImage()->isVisible());
    EXPECT_FALSE(button->getDisabledImage()->isVisible());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(button->getTouchEnable());
    EXPECT_TRUE(dispatcher()->hasDelegate(static_cast<engine::TargetedTouchDelegate*>(button)));
}

TEST_F(ButtonTest, MissingNormalPictureFailsTheButton)
{
    // The first call names a file that was not written, the second gives no name. Both must return
    // null instead of a button without a picture.
    EXPECT_EQ(TouchSprite::create("btn/absent.png", nullptr, nullptr, &owner, click_selector(Owner::onClick)), nullptr);
    EXPECT_EQ(TouchSprite::create(nullptr, nullptr, nullptr, &owner, click_selector(Owner::onClick)), nullptr);
}

TEST_F(ButtonTest, TapReportsBeganAndEndedInside)
{
    TouchSprite* button = addButton();
    touchBegin(100, 100);
    EXPECT_TRUE(button->isSelected());
    EXPECT_TRUE(button->getSelectedImage()->isVisible());
    EXPECT_FALSE(button->getNormalImage()->isVisible());
    // The release is 5 away from the press on each axis but still within 80..120, so it counts as
    // inside.
    touchEnd(105, 95);
    ASSERT_EQ(owner.clicks.size(), 2u);
    EXPECT_EQ(owner.clicks[0].phase, CLICK_BEGAN);
    EXPECT_TRUE(owner.clicks[0].inside);
    EXPECT_EQ(owner.clicks[0].tag, 7);
    EXPECT_EQ(owner.clicks[1].phase, CLICK_ENDED);
    EXPECT_TRUE(owner.clicks[1].inside);
    EXPECT_EQ(owner.lastSender, button);
    EXPECT_FALSE(button->isSelected());
    EXPECT_TRUE(button->getNormalImage()->isVisible());
}

TEST_F(ButtonTest, FingerSlidingOutSeesInsideFalse)
{
    TouchSprite* button = addButton();
    touchBegin(100, 100);
    // (110, 110) is still on the button and (200, 200) is not. The button keeps reporting after
    // the finger has left, so an owner has to look at `inside` before it acts on CLICK_ENDED.
    touchMove(110, 110);
    EXPECT_TRUE(button->getSelectedImage()->isVisible());
    touchMove(200, 200);
    EXPECT_FALSE(button->getSelectedImage()->isVisible());
    EXPECT_TRUE(button->getNormalImage()->isVisible());
    touchEnd(200, 200);
    ASSERT_EQ(owner.clicks.size(), 4u);
    EXPECT_EQ(phases(), (std::vector<tagCLICK_EVENT_ID>{CLICK_BEGAN, CLICK_MOVED, CLICK_MOVED, CLICK_ENDED}));
    EXPECT_TRUE(owner.clicks[1].inside);
    EXPECT_FALSE(owner.clicks[2].inside);
    EXPECT_FALSE(owner.clicks[3].inside);
}

TEST_F(ButtonTest, TouchOutsideOrRefusedIsNotClaimed)
{
    addButton();
    // The press misses the button, which ends at 120. Releasing on the button afterwards must not
    // count, since the touch was never claimed.
    touchBegin(150, 150);
    touchEnd(100, 100);
    EXPECT_TRUE(owner.clicks.empty());

    // A false answer to CLICK_BEGAN gives the touch up, so the move and the release that follow
    // are not reported.
    owner.claim = false;
    touchBegin(100, 100);
    touchMove(101, 101);
    touchEnd(100, 100);
    EXPECT_EQ(phases(), (std::vector<tagCLICK_EVENT_ID>{CLICK_BEGAN}));
}

TEST_F(ButtonTest, InactiveButtonsReportNothing)
{
    // One way to make a button inactive; `what` names the row when a check fails.
    struct Case
    {
        const char* what;
        std::function<void(TouchSprite*)> makeInactive;
    };
    std::vector<Case> cases = {
        {"disabled", [](TouchSprite* b) { b->setEnabled(false); }},
        {"hidden", [](TouchSprite* b) { b->setVisible(false); }},
        {"parent hidden", [this](TouchSprite*) { layer->setVisible(false); }},
        {"touch off", [](TouchSprite* b) { b->setTouchEnable(false); }},
    };
    for (const Case& c : cases) {
        // Undoes the "parent hidden" row, the one change here that outlives its button.
        layer->setVisible(true);
        TouchSprite* button = addButton();
        c.makeInactive(button);
        owner.clicks.clear();
        tap(100, 100);
        EXPECT_TRUE(owner.clicks.empty()) << c.what;
        // Each row adds its own button at the same place, so the old one has to go before the next
        // tap.
        button->removeFromParent();
    }
}

TEST_F(ButtonTest, DisabledButtonShowsItsDisabledPictureWhenItHasOne)
{
    TouchSprite* button = addButton();
    button->setEnabled(false);
    EXPECT_FALSE(button->getNormalImage()->isVisible());
    EXPECT_TRUE(button->getDisabledImage()->isVisible());
    button->setEnabled(true);
    EXPECT_TRUE(button->getNormalImage()->isVisible());
    EXPECT_FALSE(button->getDisabledImage()->isVisible());

    // Without a disabled picture it looks enabled but reports nothing.
    TouchSprite* plain = addButton(nullptr, nullptr);
    plain->setEnabled(false);
    // With no disabled picture to swap in, the normal one has to stay visible or the button would
    // vanish.
    EXPECT_TRUE(plain->getNormalImage()->isVisible());
}

TEST_F(ButtonTest, SelectedWithoutPressedPictureKeepsTheNormalOne)
{
    TouchSprite* button = addButton(nullptr, nullptr);
    touchBegin(100, 100);
    // The selected state does not depend on a pressed picture: the flag is set although the look
    // stays the same.
    EXPECT_TRUE(button->isSelected());
    EXPECT_TRUE(button->getNormalImage()->isVisible());
    touchEnd(100, 100);
}

TEST_F(ButtonTest, CancelledTouchUnselects)
{
    TouchSprite* button = addButton();
    touchBegin(100, 100);
    // Cancelling resets the button without any callback. The owner sees CLICK_BEGAN and no
    // CLICK_ENDED, so it cannot count on the two coming in pairs.
    dispatcher()->cancelAllTouches();
    EXPECT_FALSE(button->isSelected());
    EXPECT_EQ(phases(), (std::vector<tagCLICK_EVENT_ID>{CLICK_BEGAN}));
}

TEST_F(ButtonTest, HitAreaFollowsTheAnchorPoint)
{
    TouchSprite* button = addButton();
    // The two taps are chosen to tell the areas apart: 90 lies in the old 80..120 but not in the
    // new one, and 130 the other way round.
    button->setAnchorPoint(engine::Vec2(0, 0));
    // Now the button covers 100..140.
    tap(90, 90);
    EXPECT_TRUE(owner.clicks.empty());
    tap(130, 130);
    EXPECT_EQ(owner.clicks.size(), 2u);
    // rect() is in the button's own coordinates, so it starts at 0 wherever the button stands.
    EXPECT_EQ(button->rect(), engine::Rect(0, 0, 40, 40));
}

TEST_F(ButtonTest, ButtonOffStageUnregisters)
{
    TouchSprite* button = addButton();
    // Keeps the button alive after its removal, so the missing registration comes from leaving the
    // stage and not from destruction.
    button->retain();
    button->removeFromParentAndCleanup(false);
    EXPECT_FALSE(dispatcher()->hasDelegate(static_cast<engine::TargetedTouchDelegate*>(button)));
    tap(100, 100);
    EXPECT_TRUE(owner.clicks.empty());
    button->release();
}

TEST_F(ButtonTest, AutoCreatedPictures)
{
    TouchSprite* button = addButton(nullptr, nullptr);
    button->setSelectedImageAutoCreate();
    button->setDisabledImageAutoCreate();
    ASSERT_NE(button->getSelectedImage(), nullptr);
    ASSERT_NE(button->getDisabledImage(), nullptr);
    // The automatic pictures reuse the normal picture's texture and differ only in scale, colour
    // and opacity.
    EXPECT_EQ(button->getSelectedImage()->getTexture(), button->getNormalImage()->getTexture());
    // The pressed look is one unit smaller on a 40 wide picture: 39 / 40 = 0.975.
    EXPECT_FLOAT_EQ(button->getSelectedImage()->getScale(), 39.0f / 40.0f);
    EXPECT_EQ(button->getSelectedImage()->getOpacity(), 200);
    EXPECT_EQ(button->getDisabledImage()->getColor(), engine::Color3B(55, 55, 55));
    EXPECT_EQ(button->getDisabledImage()->getOpacity(), 196);
    EXPECT_FALSE(button->getSelectedImage()->isVisible());
}

TEST_F(ButtonTest, ReplacingThePictureTakesItsSize)
{
    writePicture("btn/wide.png", 80, 30);
    TouchSprite* button = addButton();
    engine::Sprite* old = button->getNormalImage();
    engine::Sprite* wide = engine::Sprite::create("btn/wide.png");
    // The new picture takes over the old one's tag, and the button takes its 80 x 30 size; the old
    // picture is detached.
    button->setNormalImage(wide);
    EXPECT_EQ(button->getNormalImage(), wide);
    EXPECT_EQ(button->getContentSize(), engine::Size(80, 30));
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_EQ(button->getChildByTag(TouchSprite::TAG_NORMAL), wide);
}

TEST_F(ButtonTest, CallbackThatRemovesTheButtonIsSafe)
{
    // No owner and no selector: the function set below is the only receiver.
    TouchSprite* button = TouchSprite::create("btn/normal.png", nullptr, nullptr, nullptr, nullptr);
    button->setClickFunc([](TouchSprite* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool) {
        if (phase == CLICK_ENDED)
            sender->removeFromParent();
        return true;
    });
    button->setPosition(100, 100);
    layer->addChild(button);
    // The frame drops the creation reference and leaves the button to its parent. Removing it in
    // the callback then takes that hold away while the button is still handling the touch.
    frames(1);
    tap(100, 100);
    EXPECT_TRUE(layer->getChildren().empty());
}

TEST_F(ButtonTest, ParentVisibilityWalksTheWholeChain)
{
    TouchSprite* button = addButton();
    EXPECT_TRUE(TouchSprite::getIsParentVisible(button));
    // Hides the scene, two levels above the button, while the layer between them stays visible.
    layer->getParent()->setVisible(false);
    EXPECT_FALSE(TouchSprite::getIsParentVisible(button));
}

TEST_F(ButtonTest, TiledSpriteShowsOneFrameOfItsList)
{
    // Three different sizes, so the content size alone tells which frame is shown.
    writePicture("tile/a.png", 10, 10);
    writePicture("tile/b.png", 20, 20);
    writePicture("tile/c.png", 30, 30);
    TiledSprite* tiles = TiledSprite::create("tile/a.png", "tile/b.png", "tile/c.png", nullptr);
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(tiles->getFrameCount(), 3);
    EXPECT_TRUE(tiles->isFrameDisplayed(tiles->getFrame(0)));
    EXPECT_EQ(tiles->getContentSize(), engine::Size(10, 10));

    tiles->setTileIndex(2);
    EXPECT_TRUE(tiles->isFrameDisplayed(tiles->getFrame(2)));
    // The rectangle is centred on the origin: a 30 x 30 frame runs from -15 to 15.
    EXPECT_EQ(tiles->rect(), engine::Rect(-15, -15, 30, 30));
    // Valid indexes are 0 to 2, so 3 is the first one past the end. Going back to 2 before each
    // try proves that the fall to 0 comes from the bad index and not from the previous pass.
    for (int outside : {3, -1, 99}) {
        tiles->setTileIndex(2);
        tiles->setTileIndex(outside);
        EXPECT_EQ(tiles->getTileIndex(), 0) << outside;
        EXPECT_TRUE(tiles->isFrameDisplayed(tiles->getFrame(0))) << outside;
    }
    // A null frame is ignored, and the count stays at 3.
    tiles->addFrame(nullptr);
    EXPECT_EQ(tiles->getFrameCount(), 3);
    // One missing picture fails the whole sprite, even though the first one loads.
    EXPECT_EQ(TiledSprite::create("tile/a.png", "tile/missing.png", nullptr), nullptr);
}

} // namespace

// The rule the buttons' owners share: the touch is kept only by a button able
// to act, and the action comes once, on a release inside.
TEST(ClickRule, ActsOnceOnAReleaseInsideAnAbleButton)
{
    // The first three fields are the input of the rule, the last two the answers expected from it.
    struct Case
    {
        bool able;
        tagCLICK_EVENT_ID phase;
        bool inside;
        bool claims;
        bool due;
    };
    // `due` is true in a single row: able, CLICK_ENDED, inside. A move or release outside is not
    // claimed, and a button that is not able claims nothing even when touched inside.
    const Case cases[] = {
        {true, CLICK_BEGAN, true, true, false},   {true, CLICK_MOVED, true, true, false},
        {true, CLICK_MOVED, false, false, false}, {true, CLICK_ENDED, true, true, true},
        {true, CLICK_ENDED, false, false, false}, {false, CLICK_BEGAN, true, false, false},
        {false, CLICK_ENDED, true, false, false},
    };
    for (const Case& c : cases) {
        const ClickRule click(c.able, c.phase, c.inside);
        // All rows share the same two checks, so a failure needs its inputs printed to be traced
        // to a row.
        SCOPED_TRACE(testing::Message() << "able " << c.able << " phase " << c.phase << " inside " << c.inside);
        EXPECT_EQ(click.claims(), c.claims);
        EXPECT_EQ(click.due(), c.due);
    }
}
