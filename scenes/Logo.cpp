/*
 * Shows a logo on a white backdrop, starts the connection to the door server and goes on to the
 * title scene. init builds the picture and starts a repeating one-second timer. Both the timer and
 * the end of a touch lead to leave, where m_left lets only the first caller through.
 */
#include "scenes/Logo.h"

#include "app/AppManager.h"
#include "app/AppScenes.h"

#include "engine/Director.h"
#include "engine/LayerColor.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TransitionSlideIn.h"

#include "host/HostBridge.h"

namespace {

constexpr const char* TIMER_KEY = "Logo::timer";

} // namespace

engine::Scene* Logo::scene()
{
    return sceneWith(create());
}

Logo* Logo::create()
{
    return engine::autoreleaseIfInit(new Logo());
}

Logo::~Logo()
{
    // The timer's lambda holds a bare this, so it must not outlive the layer.
    unschedule(TIMER_KEY);
}

bool Logo::init()
{
    if (!VxLayer::init())
        return false;
    schedule([this](float dt) { timer(dt); }, 1.0f, TIMER_KEY);
    setTouchMode(TouchMode::ONE_BY_ONE);

    engine::Director* director = engine::Director::getInstance();
    engine::Size visible = director->getVisibleSize();
    engine::Vec2 origin = director->getVisibleOrigin();
    engine::Vec2 centre(origin.x + visible.width / 2, origin.y + visible.height / 2);

    // A plain white 480 x 800 backdrop centred on the screen.
    if (engine::LayerColor* white = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), 480, 800)) {
        // The position is the backdrop's lower left corner, so half of 480 and half of 800 come
        // off the centre.
        white->setPosition(centre.x - 240.0f, centre.y - 400.0f);
        addChild(white);
    }
    if (engine::Sprite* logo = engine::Sprite::create("logo/logo_m.png")) {
        logo->setPosition(centre);
        addChild(logo);
    }

    createFullAD();
    createMidAd();
    if (AppManager* manager = AppManager::sharedAppManagerIfExists())
        manager->connectDoor();
    sendTrackerScreenInfo("LOGO");
    return true;
}

void Logo::timer(float)
{
    ++m_tickCount;
    // Compared for equality: ticks 1 and 2 pass, tick 3 leaves, and later ticks during the slide
    // do nothing.
    if (m_tickCount == SHOW_SECONDS)
        leave();
}

bool Logo::onTouchBegan(engine::Touch*)
{
    // Once leaving has begun, new touches are no longer claimed.
    return isTouchEnabled() && !m_left;
}

void Logo::onTouchEnded(engine::Touch*)
{
    leave();
}

void Logo::leave()
{
    if (m_left)
        return;
    // Set before the title is made, so a tick or a touch end that comes later cannot build a
    // second title scene.
    m_left = true;
    setTouchEnabled(false);
    // Without cross-promotion screens every path leads to the title, invited
    // or not.
    engine::Scene* title = AppScenes::make(AppScenes::title());
    if (!title)
        return;
    if (engine::Scene* slide = engine::TransitionSlideIn::create(0.5f, title, engine::TransitionSlideIn::From::RIGHT))
        engine::Director::getInstance()->replaceScene(slide);
}
