/*
 * Builds two panels, each a scrolling text with a check box under it, and waits until both boxes
 * are ticked. Clicks from both boxes end in toggle(), which flips the flag handed to it and
 * schedules agreeEndTime() once both flags are set. That callback stores the agreement, switches
 * to the logo scene and saves the application name. Touch being enabled doubles as the sign that
 * the scene is still open: the boxes and the back key both check it.
 */
#include "scenes/AgreeScene.h"

#include "scenes/Logo.h"

#include "ui/ClickRule.h"
#include "ui/TouchSprite.h"

#include "app/AppManager.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/PlistLoader.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/TransitionFade.h"
#include "engine/UserDefault.h"

#include "host/HostBridge.h"

#include <cstdio>

namespace {

// Names the delayed call, so that the destructor and agreeEndTime() can cancel the one toggle()
// scheduled.
constexpr const char* LEAVE_KEY = "AgreeScene::agreeEndTime";
constexpr float PANEL_WIDTH = 480.0f;
constexpr float PANEL_HEIGHT = 300.0f;
// The panel less a 21 px margin on both sides: 480 - 42 = 438 wide and 300 - 42 = 258 high.
// addPanel() places the view at (21, 21) to match.
constexpr float VIEW_WIDTH = 438.0f;
constexpr float VIEW_HEIGHT = 258.0f;
constexpr float TEXT_SIZE = 20.0f;

} // namespace

engine::Scene* AgreeScene::scene()
{
    return sceneWith(create());
}

AgreeScene* AgreeScene::create()
{
    return engine::autoreleaseIfInit(new AgreeScene());
}

// The scheduled lambda holds a bare this, so it must not outlive the layer.
AgreeScene::~AgreeScene()
{
    unschedule(LEAVE_KEY);
}

bool AgreeScene::init()
{
    if (!VxLayer::init())
        return false;
    // Has to come before addPanel(), which looks the lines up in this map while it builds the
    // labels.
    m_texts = engine::PlistLoader::dictionaryFromFile(TEXTS_FILE);
    setTouchEnabled(true);
    setBackKeyEnabled(true);
    m_serviceAgreed = false;
    m_personalAgreed = false;

    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // On a visible height of 800 this panel is centred at y 650 and spans 500 to 800; the other is
    // centred at 250 and spans 100 to 400. The gap below each one holds its check box, 50 px under
    // the panel's lower edge.
    addPanel(visible.width / 2, visible.height / 2 + 250.0f, true, m_serviceBox, m_serviceTick);
    addPanel(visible.width / 2, 250.0f, false, m_personalBox, m_personalTick);

    sendTrackerScreenInfo("AGREE");
    return true;
}

// Hands the box and its tick back through the two references; they stay as they were if the box
// picture cannot be made. The returned panel is already a child of this layer.
engine::Node* AgreeScene::addPanel(float x, float y, bool service, TouchSprite*& box, engine::Sprite*& tick)
{
    engine::Node* panel = engine::Scale9Sprite::create("common/popup.png", engine::Rect(21, 21, 6, 6));
    // A plain node takes the place of a missing background, so the text and the box still have a
    // parent.
    if (!panel)
        panel = engine::Node::create();
    panel->setContentSize(engine::Size(PANEL_WIDTH, PANEL_HEIGHT));
    panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    panel->setPosition(x, y);
    addChild(panel);

    engine::Node* content = engine::Node::create();
    float height = service ? addService(content) : addPersonal(content);
    if (engine::ScrollView* view = engine::ScrollView::create(engine::Size(VIEW_WIDTH, VIEW_HEIGHT), content)) {
        view->setDirection(engine::ScrollView::Direction::VERTICAL);
        view->setPosition(21.0f, 21.0f);
        view->setContentSize(engine::Size(VIEW_WIDTH, height));
        // The content's origin is its bottom edge, so this offset brings the top into view: a text
        // 1000 px high gets 258 - 1000 = -742.
        view->setContentOffset(engine::Vec2(0.0f, VIEW_HEIGHT - height));
        panel->addChild(view);
    }

    SEL_ClickHandler handler =
        service ? click_selector(AgreeScene::onClick_Agree) : click_selector(AgreeScene::onClick_Agree2);
    box = TouchSprite::create(BOX_PICTURE, nullptr, nullptr, this, handler);
    if (box) {
        // The pressed look is the same picture, tinted and slightly enlarged.
        if (engine::Sprite* pressed = engine::Sprite::create(BOX_PICTURE)) {
            pressed->setColor(engine::Color3B(207, 202, 95));
            pressed->setOpacity(200);
            pressed->setScale(1.01f);
            box->setSelectedImage(pressed);
        }
        box->setPosition(240.0f, -50.0f);
        panel->addChild(box);
        tick = engine::Sprite::create(TICK_PICTURE);
        if (tick) {
            tick->setPosition(13.0f, 17.0f);
            tick->setVisible(false);
            box->addChild(tick);
        }
    }
    return panel;
}

float AgreeScene::addLines(engine::Node* node, int first, int last)
{
    float total = 0.0f;
    for (int i = last; i >= first; --i) {
        char key[64] = {};
        std::snprintf(key, sizeof key, "agree_cotent_%d", i);
        auto found = m_texts.find(key);
        // A key absent from the file gives an empty label rather than an error.
        std::string text = found == m_texts.end() ? std::string() : found->second.asString();
        engine::Label* label = engine::Label::create(text, "", TEXT_SIZE, VIEW_WIDTH, engine::TextHAlignment::LEFT);
        if (!label)
            continue;
        label->setColor(engine::Color3B::BLACK());
        label->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        label->setPosition(VIEW_WIDTH / 2, total);
        node->addChild(label);
        total += label->getContentSize().height;
    }
    return total;
}

float AgreeScene::addService(engine::Node* node)
{
    return addLines(node, SERVICE_FIRST, SERVICE_LAST);
}

float AgreeScene::addPersonal(engine::Node* node)
{
    return addLines(node, PERSONAL_FIRST, PERSONAL_LAST);
}

// ClickRule decides whether this phase completes a click; until then the result only tells whether
// the touch is claimed. The flag and the tick change together, so the picture shows what the next
// check will read.
bool AgreeScene::toggle(tagCLICK_EVENT_ID phase, bool inside, bool& flag, engine::Sprite* tick)
{
    const ClickRule click(isTouchEnabled(), phase, inside);
    if (!click.due())
        return click.claims();
    if (AppManager* manager = AppManager::sharedAppManagerIfExists())
        manager->playSoundEffect("BTN_CLICK");
    flag = !flag;
    if (tick)
        tick->setVisible(flag);
    if (m_serviceAgreed && m_personalAgreed)
        scheduleOnce([this](float dt) { agreeEndTime(dt); }, LEAVE_DELAY, LEAVE_KEY);
    return true;
}

bool AgreeScene::onClick_Agree(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside)
{
    return toggle(phase, inside, m_serviceAgreed, m_serviceTick);
}

bool AgreeScene::onClick_Agree2(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside)
{
    return toggle(phase, inside, m_personalAgreed, m_personalTick);
}

// Touch goes off first, so neither a box nor the back key acts while the fade runs.
void AgreeScene::agreeEndTime(float)
{
    setTouchEnabled(false);
    unschedule(LEAVE_KEY);
    AppManager* manager = AppManager::sharedAppManagerIfExists();
    if (manager)
        manager->setAgree(true);
    if (engine::Scene* logo = Logo::scene()) {
        if (engine::Scene* fade = engine::TransitionFade::create(1.0f, logo))
            engine::Director::getInstance()->replaceScene(fade);
    }
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    // Without a manager an empty name is stored; flush() then writes the settings out at once.
    settings->setStringForKey(AppManager::KEY_APP_NAME, manager ? manager->getstringData("appname") : "");
    settings->flush();
}

bool AgreeScene::onBackKey()
{
    // After agreeEndTime() has switched touch off, the key is left unhandled and the application
    // is not ended in the middle of the fade.
    if (!isTouchEnabled())
        return false;
    engine::Director::getInstance()->end();
    return true;
}
