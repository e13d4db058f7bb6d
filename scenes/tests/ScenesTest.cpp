#include "app/tests/ShellFixture.h"

#include "scenes/AgreeScene.h"
#include "scenes/GameScenes.h"
#include "scenes/Logo.h"
#include "scenes/TitleScene.h"

#include "ui/PopLayer.h"
#include "ui/TouchSprite.h"

#include "app/GameApplication.h"

#include "engine/BackKeyDispatcher.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/TransitionScene.h"

#include <sstream>

namespace {

// Lays out the files the scenes load and links the scenes to each other. Files must be in place
// before a scene is built, so a test that wants one missing removes it first.
class ScenesTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        writePopupPictures();
        writePicture("logo/logo_m.png", 300, 200);
        writePicture("agree/notice_check_00.png", 30, 30);
        writePicture("agree/notice_check_01.png", 20, 20);
        writeStringPlist("raw/string_e.xml", {{"appname", "Pocket Pool"}, {"quitMessage", "Quit now?"}});
        writeStringPlist("raw/string_k.xml", {{"appname", "KoPool"}});
        // Just entries 0, 1 and 100 have text. The other lines of the agreement come out empty,
        // which the stacking test relies on for its bottom line.
        writeStringPlist("raw/agree_k.xml", {{"agree_cotent_0", "Terms, first line"},
                                             {"agree_cotent_1", "Terms, second line"},
                                             {"agree_cotent_100", "Privacy, first line"}});
        // Fills the scene links, so a test that replaces AppScenes::title() has to do so after
        // this SetUp, as the logo tests do in their bodies.
        registerGameScenes();
    }

    std::vector<std::string> screensLogged() const { return m_host->screens; }

    // Check boxes: the service box at (240, 450), the personal one at (240, 50).
    void tapServiceBox() { tap(240, 450); }
    void tapPersonalBox() { tap(240, 50); }
};

TEST_F(ScenesTest, LogoStaysThreeSecondsThenTheTitleSlidesIn)
{
    AppManager::sharedAppManager();
    director()->runWithScene(Logo::scene());
    frames(1);
    Logo* logo = running<Logo>();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(AppManager::sharedAppManager()->getMainLayer(), logo);
    EXPECT_EQ(screensLogged(), (std::vector<std::string>{"LOGO"}));

    // With the frame already run this makes 151 frames, about 2.5 s, still inside the three
    // seconds.
    frames(150); // 2.5 s
    EXPECT_EQ(running<Logo>(), logo);
    // Now 191 frames, about 3.2 s: the wait is over but the slide is still running, so the running
    // scene is the transition and not yet the title.
    frames(40);
    EXPECT_NE(dynamic_cast<engine::TransitionScene*>(director()->getRunningScene()), nullptr);
    EXPECT_NE(waitFor<TitleScene>(), nullptr);
    EXPECT_EQ(screensLogged(), (std::vector<std::string>{"LOGO", "TITLE"}));
    frames(1);
    EXPECT_TRUE(AppManager::sharedAppManager()->titleShowing);
}

TEST_F(ScenesTest, ATapOnTheLogoGoesOnAtOnce)
{
    int titles = 0;
    AppScenes::title() = [&titles] {
        ++titles;
        return engine::Scene::create();
    };
    AppManager::sharedAppManager();
    director()->runWithScene(Logo::scene());
    frames(10);
    Logo* logo = running<Logo>();
    ASSERT_NE(logo, nullptr);
    tap(240, 400);
    EXPECT_EQ(titles, 1) << "well before the three seconds";
    EXPECT_FALSE(logo->isTouchEnabled());
    // A second tap, and the timer running out on the way, add nothing.
    tap(240, 400);
    // Calls the timer by hand as often as the full showing time would. The tap has already started
    // the departure, so reaching the limit must not ask for a second title.
    for (int i = 0; i < Logo::SHOW_SECONDS; ++i)
        logo->timer(1.0f);
    EXPECT_EQ(titles, 1);
}

// Ticks the logo directly, with no director running it. The count goes on to 6, past the limit,
// yet the title is asked for once, so leaving has to be guarded by more than a comparison with the
// tick count.
TEST_F(ScenesTest, LogoLeavesOnlyOnce)
{
    int titles = 0;
    AppScenes::title() = [&titles] {
        ++titles;
        return engine::Scene::create();
    };
    Logo* logo = Logo::create();
    for (int i = 0; i < 6; ++i)
        logo->timer(1.0f);
    EXPECT_EQ(titles, 1);
    EXPECT_EQ(logo->getTickCount(), 6);
    EXPECT_FALSE(logo->isTouchEnabled());
}

// Starts each test with the agreement screen running. The agree pointer is good as long as that
// scene is alive; after the change to the logo the tests use manager instead.
class AgreeSceneTest : public ScenesTest
{
protected:
    void SetUp() override
    {
        ScenesTest::SetUp();
        manager = AppManager::sharedAppManager();
        director()->runWithScene(AgreeScene::scene());
        frames(1);
        agree = running<AgreeScene>();
        ASSERT_NE(agree, nullptr);
    }

    AppManager* manager = nullptr;
    AgreeScene* agree = nullptr;
};

TEST_F(AgreeSceneTest, BuiltWithTwoPanelsAndHiddenTicks)
{
    EXPECT_EQ(manager->getMainLayer(), agree);
    EXPECT_EQ(screensLogged(), (std::vector<std::string>{"AGREE"}));
    ASSERT_NE(agree->getServiceBox(), nullptr);
    ASSERT_NE(agree->getPersonalBox(), nullptr);
    EXPECT_FALSE(agree->getServiceTick()->isVisible());
    EXPECT_FALSE(agree->getPersonalTick()->isVisible());
    EXPECT_FALSE(agree->isServiceAgreed());
    // The tick is a child of its box, so the position (13, 17) below is measured inside the box
    // and not on the screen.
    EXPECT_EQ(agree->getServiceTick()->getParent(), agree->getServiceBox());
    EXPECT_EQ(agree->getServiceTick()->getPosition(), engine::Vec2(13, 17));
    EXPECT_EQ(agree->getServiceBox()->getSelectedImage()->getColor(), engine::Color3B(207, 202, 95));
}

TEST_F(AgreeSceneTest, TextsAreStackedWithTheFirstEntryOnTop)
{
    engine::Node* content = engine::Node::create();
    float height = agree->addService(content);
    // Empty entries get a label too, so the number of children does not depend on how many texts
    // the file has. Asserting it also protects back() and front() below.
    ASSERT_EQ(content->getChildrenCount(), 74u);
    // Entry 73 (empty) at the bottom, entry 0 on top.
    auto* top = dynamic_cast<engine::Label*>(content->getChildren().back());
    auto* bottom = dynamic_cast<engine::Label*>(content->getChildren().front());
    ASSERT_TRUE(top && bottom);
    EXPECT_EQ(top->getString(), "Terms, first line");
    EXPECT_EQ(bottom->getString(), "");
    EXPECT_FLOAT_EQ(bottom->getPositionY(), 0.0f);
    // The returned height is the upper edge of the topmost label. The anchor at the bottom centre
    // makes position plus height that edge.
    EXPECT_FLOAT_EQ(top->getPositionY() + top->getContentSize().height, height);
    EXPECT_EQ(top->getAnchorPoint(), engine::Vec2(0.5f, 0.0f));
    EXPECT_FLOAT_EQ(top->getPositionX(), 219.0f);

    engine::Node* personal = engine::Node::create();
    agree->addPersonal(personal);
    EXPECT_EQ(personal->getChildrenCount(), 20u);
}

TEST_F(AgreeSceneTest, OneBoxNeverLeaves)
{
    tapServiceBox();
    EXPECT_TRUE(agree->isServiceAgreed());
    EXPECT_TRUE(agree->getServiceTick()->isVisible());
    // Two seconds, well beyond the roughly half second after which two ticked boxes lead on.
    frames(120);
    EXPECT_EQ(running<AgreeScene>(), agree);
    EXPECT_FALSE(manager->getAgree());
}

TEST_F(AgreeSceneTest, TickingAndUntickingOnlyMovesTheTick)
{
    // Each tap flips the box, so two taps bring it back to unticked and the third ticks it again.
    // With the personal box untouched, none of this may start the departure.
    tapServiceBox();
    tapServiceBox();
    EXPECT_FALSE(agree->isServiceAgreed());
    EXPECT_FALSE(agree->getServiceTick()->isVisible());
    tapServiceBox();
    EXPECT_TRUE(agree->getServiceTick()->isVisible());
    frames(60);
    EXPECT_EQ(running<AgreeScene>(), agree);
}

TEST_F(AgreeSceneTest, BothBoxesStoreTheAgreementAndFadeToTheLogo)
{
    tapServiceBox();
    tapPersonalBox();
    EXPECT_TRUE(agree->isPersonalAgreed());
    frames(20); // 0.33 s
    EXPECT_FALSE(manager->getAgree());
    // 35 frames in all, about 0.58 s. The agreement is stored somewhere between 0.33 s and this
    // point, not at the moment of the second tap.
    frames(15);
    EXPECT_TRUE(manager->getAgree());
    // The name comes from string_e.xml; string_k.xml would have given "KoPool".
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey(AppManager::KEY_APP_NAME), "Pocket Pool");
    EXPECT_NE(waitFor<Logo>(), nullptr);
}

TEST_F(AgreeSceneTest, BackKeyEndsTheGameWithoutAgreeing)
{
    EXPECT_TRUE(director()->getBackKeyDispatcher()->dispatchBackKey());
    frames(1);
    EXPECT_TRUE(director()->isEnded());
    EXPECT_FALSE(manager->getAgree());
}

TEST_F(ScenesTest, MissingAgreementTextsLeaveEmptyPanelsWithWorkingBoxes)
{
    // SetUp has written the file, so it is taken away before the scene is built and tries to read
    // it.
    std::filesystem::remove(resPath("raw/agree_k.xml"));
    AppManager::sharedAppManager();
    director()->runWithScene(AgreeScene::scene());
    frames(1);
    AgreeScene* agree = running<AgreeScene>();
    ASSERT_NE(agree, nullptr);
    tapServiceBox();
    tapPersonalBox();
    EXPECT_NE(waitFor<Logo>(), nullptr);
    EXPECT_TRUE(AppManager::sharedAppManager()->getAgree());
}

// Goes through the real launch instead of starting a scene directly. Language and country must be
// set before the launch, which chooses the first scene. The logged order shows that the logo comes
// after the agreement and the title after the logo.
TEST_F(ScenesTest, KoreanFirstLaunchGoesThroughTheAgreementToTheLogo)
{
    m_host->language = "ko";
    m_host->country = "KR";
    GameApplication app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    ASSERT_NE(waitFor<AgreeScene>(), nullptr);
    tapServiceBox();
    tapPersonalBox();
    ASSERT_NE(waitFor<Logo>(), nullptr);
    ASSERT_NE(waitFor<TitleScene>(), nullptr);
    EXPECT_EQ(screensLogged(), (std::vector<std::string>{"AGREE", "LOGO", "TITLE"}));
}

TEST_F(ScenesTest, TitleBackKeyOpensTheQuitQuestionAndNoClosesIt)
{
    m_host->language = "en";
    GameApplication app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    TitleScene* title = waitFor<TitleScene>();
    ASSERT_NE(title, nullptr);
    frames(1);

    director()->getBackKeyDispatcher()->dispatchBackKey();
    // The count is asserted first, because front() on an empty list would be undefined.
    ASSERT_EQ(title->getChildLayers().size(), 1u);
    auto* popup = dynamic_cast<PopLayer*>(title->getChildLayers().front()->layer);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getMessageLabel()->getString(), "Quit now?");
    // While the question is open the title takes no touches, so the taps below are for the popup.
    // Closing it with No must switch them on again.
    EXPECT_FALSE(title->isTouchEnabled());
    frames(1);

    // No sits at (67.5, 65) on the 450-wide panel, whose lower-left corner is at (15, 60).
    tap(15 + 67.5f, 60 + 65);
    EXPECT_TRUE(title->getChildLayers().empty());
    EXPECT_TRUE(title->isTouchEnabled());
    EXPECT_FALSE(director()->isEnded());

    // The first popup is gone, so the key opens a new one at the same place. Yes is at x 15 +
    // 382.5 = 397.5 on the screen.
    director()->getBackKeyDispatcher()->dispatchBackKey();
    frames(1);
    tap(15 + 382.5f, 60 + 65); // Yes
    frames(1);
    EXPECT_TRUE(director()->isEnded());
}

} // namespace
