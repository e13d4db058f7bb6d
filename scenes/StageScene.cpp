#include "scenes/StageScene.h"

#include "ui/TouchSprite.h"

#include "app/AppManager.h"
#include "app/AppScenes.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TransitionFade.h"

#include "host/HostBridge.h"

engine::Scene* StageScene::scene()
{
    return sceneWith(create());
}

StageScene* StageScene::create()
{
    return engine::autoreleaseIfInit(new StageScene());
}

bool StageScene::init()
{
    if (!VxLayer::initWithColor(engine::Color4B(0, 60, 30, 255)))
        return false;
    if (engine::Sprite* background = engine::Sprite::create("bg/main_bg.png")) {
        background->setPosition(240.0f, 400.0f);
        addChild(background, 0);
    }
    AppManager* manager = AppManager::sharedAppManagerIfExists();
    std::string text = manager ? manager->getstringData("questcoming") : "";
    if (text.empty())
        text = "Quest mode";
    if (engine::Label* label = engine::Label::create(text, "", 30.0f, 400.0f, engine::TextHAlignment::CENTER)) {
        label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        label->setPosition(240.0f, 420.0f);
        addChild(label, 5);
    }
    if (TouchSprite* back = TouchSprite::create("common/main_back.png", nullptr, nullptr, this,
                                                click_selector(StageScene::onClick_Back))) {
        back->setSelectedImageAutoCreate();
        back->setPosition(45.0f, 701.0f);
        addChild(back, 10);
    }
    sendTrackerScreenInfo("STAGE");
    return true;
}

bool StageScene::onClick_Back(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside)
{
    if (!isTouchEnabled() || !inside)
        return false;
    if (phase != CLICK_ENDED)
        return true;
    if (AppManager* manager = AppManager::sharedAppManagerIfExists())
        manager->playSoundEffect("BTN_CLICK");
    backToTitle();
    return true;
}

bool StageScene::onBackKey()
{
    if (!isTouchEnabled() || !isEntered())
        return false;
    backToTitle();
    return true;
}

void StageScene::backToTitle()
{
    if (m_leaving)
        return;
    engine::Scene* title = AppScenes::make(AppScenes::title());
    if (!title)
        return;
    m_leaving = true;
    setTouchEnabled(false);
    engine::Director* director = engine::Director::getInstance();
    if (engine::TransitionFade* fade = engine::TransitionFade::create(FADE_S, title))
        director->replaceScene(fade);
    else
        director->replaceScene(title);
}
