/*
 * Shows a title and text lines on a panel that follows the running scene until a tap or the back
 * key dismisses it. show() builds and retains the panel and registers for touches and the back
 * key; step(), run each frame by the hook that getInstance() adds, moves it to the current scene.
 * The input handlers only set a flag, which the next step() turns into close(), undoing the
 * registrations and dropping the reference.
 */
#include "host/BoardOverlay.h"

#include "engine/BackKeyDispatcher.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Scene.h"
#include "engine/TouchDispatcher.h"

#include <climits>

namespace host {

namespace {

constexpr const char* HOOK_KEY = "host.board";
constexpr float MARGIN = 24.0f;
constexpr float TOP = 110.0f; // first line below the title, from the top (design units)

BoardOverlay*& instance()
{
    static BoardOverlay* overlay = nullptr;
    return overlay;
}

} // namespace

BoardOverlay* BoardOverlay::getInstance()
{
    if (!instance()) {
        instance() = new BoardOverlay();
        engine::Director::addFrameHook(HOOK_KEY, [](float dt) {
            if (instance())
                instance()->step(dt);
        });
    }
    return instance();
}

void BoardOverlay::destroyInstance()
{
    // The hook goes before the object it drives; a board still showing is closed by the
    // destructor.
    engine::Director::removeFrameHook(HOOK_KEY);
    delete instance();
    instance() = nullptr;
}

BoardOverlay::~BoardOverlay()
{
    close();
}

void BoardOverlay::show(const std::string& title, const std::vector<std::string>& lines)
{
    close();
    engine::Director* director = engine::Director::getInstanceIfExists();
    engine::Size size(engine::Director::DEFAULT_DESIGN_WIDTH, engine::Director::DEFAULT_DESIGN_HEIGHT);
    if (director)
        size = director->getWinSize();
    engine::LayerColor* panel = engine::LayerColor::create(engine::Color4B(10, 30, 20, 235), size.width, size.height);
    engine::Label* heading =
        engine::Label::create(title, "", TITLE_FONT_SIZE, size.width - 2 * MARGIN, engine::TextHAlignment::CENTER);
    // The previous board is already closed by now, so a failure here leaves nothing showing.
    if (!panel || !heading)
        return;
    heading->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    heading->setPosition(size.width / 2, size.height - MARGIN * 2);
    heading->setColor(engine::Color3B::WHITE());
    panel->addChild(heading);
    m_lines.assign(lines.begin(), lines.begin() + std::min(lines.size(), MAX_LINES));
    // Line tops start 110 below the top edge and step down by 26, so the 24th sits at 110 + 23 *
    // 26 = 708; a line whose label fails takes up no room.
    float y = size.height - TOP;
    for (const std::string& line : m_lines) {
        engine::Label* label = engine::Label::create(line, "", FONT_SIZE, size.width - 2 * MARGIN);
        if (!label)
            continue;
        label->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
        label->setPosition(MARGIN, y);
        label->setColor(engine::Color3B::WHITE());
        panel->addChild(label);
        y -= LINE_HEIGHT;
    }
    // This reference, released in close(), keeps the panel alive while step() moves it between
    // scenes.
    panel->retain();
    m_node = panel;
    m_title = title;
    // close() leaves this flag set, so without the reset the step() below would close the new
    // board at once.
    m_closeWhenLifted = false;
    if (director) {
        director->getTouchDispatcher()->addTargetedDelegate(this, INT_MIN, true);
        director->getBackKeyDispatcher()->addDelegate(this);
    }
    step(0.0f);
}

void BoardOverlay::close()
{
    if (engine::Director* director = engine::Director::getInstanceIfExists()) {
        director->getTouchDispatcher()->removeDelegate(static_cast<engine::TargetedTouchDelegate*>(this));
        director->getBackKeyDispatcher()->removeDelegate(this);
    }
    if (m_node) {
        m_node->removeFromParentAndCleanup(false);
        m_node->release();
    }
    m_node = nullptr;
    m_title.clear();
    m_lines.clear();
}

void BoardOverlay::step(float)
{
    if (m_closeWhenLifted) {
        close();
        return;
    }
    engine::Director* director = engine::Director::getInstanceIfExists();
    engine::Scene* scene = director ? director->getRunningScene() : nullptr;
    // With no running scene the panel stays retained, and a later frame attaches it.
    if (!m_node || !scene || m_node->getParent() == scene)
        return;
    m_node->removeFromParentAndCleanup(false);
    // Below the toasts, above everything else.
    scene->addChild(m_node, INT_MAX - 1);
}

// The touch is kept from the scene below; the panel goes on the frame after
// it is lifted, outside the dispatcher's delivery.
bool BoardOverlay::onTouchBegan(engine::Touch*)
{
    return true;
}

void BoardOverlay::onTouchEnded(engine::Touch*)
{
    m_closeWhenLifted = true;
}

void BoardOverlay::onTouchCancelled(engine::Touch*)
{
    m_closeWhenLifted = true;
}

bool BoardOverlay::onBackKey()
{
    m_closeWhenLifted = true;
    return true;
}

} // namespace host
