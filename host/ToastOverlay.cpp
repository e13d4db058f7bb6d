/*
 * Queues short texts and shows them one after another in a box near the bottom of the screen. show
 * appends to the queue and starts the toast at once when none is current; a non-null m_node marks
 * that one is. The frame hook calls step, which puts the node into the running scene, counts its
 * time, fades it and, at the end, lets finishCurrent release it before startNext builds the
 * following one.
 */
#include "host/ToastOverlay.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Scene.h"

#include <algorithm>
#include <climits>

namespace host {

namespace {

constexpr const char* HOOK_KEY = "host.toasts";
constexpr float FONT_SIZE = 20.0f;
constexpr float MAX_TEXT_WIDTH = 400.0f;
constexpr float PADDING_X = 16.0f;
constexpr float PADDING_Y = 10.0f;
constexpr uint8_t BACKGROUND_ALPHA = 190;

// Returns a reference to the pointer, so that the functions below can set and clear it.
ToastOverlay*& instance()
{
    static ToastOverlay* overlay = nullptr;
    return overlay;
}

} // namespace

ToastOverlay* ToastOverlay::getInstance()
{
    if (!instance()) {
        instance() = new ToastOverlay();
        engine::Director::addFrameHook(HOOK_KEY, [](float dt) {
            // The overlay is looked up on each call, not captured, so the hook never holds a
            // pointer to a deleted one.
            if (instance())
                instance()->step(dt);
        });
    }
    return instance();
}

void ToastOverlay::destroyInstance()
{
    engine::Director::removeFrameHook(HOOK_KEY);
    delete instance();
    instance() = nullptr;
}

ToastOverlay::ToastOverlay() = default;

ToastOverlay::~ToastOverlay()
{
    finishCurrent();
}

void ToastOverlay::show(const std::string& text, float seconds)
{
    // A message's trailing line breaks (the turn message ends with one) would
    // add empty lines to the box and push the text into its top half.
    std::string shown = text;
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r' || shown.back() == ' '))
        shown.pop_back();
    if (shown.empty())
        return;
    // A toast lasts at least as long as its fade: 0.1 s becomes 0.5 s, and it fades from its
    // start.
    m_queue.push_back(Entry{shown, std::max(seconds, FADE_DURATION)});
    if (!m_node)
        startNext();
}

void ToastOverlay::startNext()
{
    if (m_queue.empty())
        return;
    Entry entry = m_queue.front();
    m_queue.pop_front();

    engine::Node* node = engine::Node::create();
    engine::Label* label = engine::Label::create(entry.text, "", FONT_SIZE, 0.0f, engine::TextHAlignment::CENTER);
    if (!node || !label)
        return;
    // Only a text that is too wide gets a fixed width; the size is read again below because this
    // can change it.
    if (label->getContentSize().width > MAX_TEXT_WIDTH)
        label->setWidth(MAX_TEXT_WIDTH);
    engine::Size textSize = label->getContentSize();
    engine::Size boxSize(textSize.width + 2 * PADDING_X, textSize.height + 2 * PADDING_Y);
    engine::LayerColor* background =
        engine::LayerColor::create(engine::Color4B(0, 0, 0, BACKGROUND_ALPHA), boxSize.width, boxSize.height);
    if (!background)
        return;
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    label->setPosition(boxSize.width / 2, boxSize.height / 2);
    label->setColor(engine::Color3B::WHITE());

    float designWidth = engine::Director::DEFAULT_DESIGN_WIDTH;
    if (engine::Director* director = engine::Director::getInstanceIfExists())
        designWidth = director->getWinSize().width;
    node->setContentSize(boxSize);
    // Centred: a box 200 wide in a design 800 wide starts at x = 300.
    node->setPosition((designWidth - boxSize.width) / 2, BOTTOM_MARGIN);
    node->addChild(background, 0);
    node->addChild(label, 1);
    // This reference keeps the node alive while it has no parent, before its first step and
    // between scenes; finishCurrent gives it back.
    node->retain();

    m_node = node;
    m_background = background;
    m_label = label;
    m_currentText = entry.text;
    m_currentSeconds = entry.seconds;
    m_elapsed = 0.0f;
    m_opacity = 255;
    applyOpacity();
}

void ToastOverlay::finishCurrent()
{
    if (m_node) {
        m_node->removeFromParentAndCleanup(false);
        m_node->release();
    }
    m_node = nullptr;
    m_background = nullptr;
    m_label = nullptr;
    m_currentText.clear();
    m_opacity = 0;
}

void ToastOverlay::applyOpacity()
{
    // The box fades in proportion to its own alpha: at opacity 128 it gets 190 * 128 / 255 = 95.
    if (m_background)
        m_background->setOpacity(uint8_t(BACKGROUND_ALPHA * m_opacity / 255));
    if (m_label)
        m_label->setOpacity(uint8_t(m_opacity));
}

void ToastOverlay::step(float dt)
{
    if (!m_node)
        startNext();
    if (!m_node)
        return;
    engine::Director* director = engine::Director::getInstanceIfExists();
    engine::Scene* scene = director ? director->getRunningScene() : nullptr;
    // Time runs only while the toast can be seen.
    if (!scene)
        return;
    // True for a new toast, which has no parent yet, and after a scene change; both are attached
    // here.
    if (m_node->getParent() != scene) {
        m_node->removeFromParentAndCleanup(false);
        scene->addChild(m_node, INT_MAX);
    }
    // A negative dt counts as zero, so a toast's time never runs backwards.
    m_elapsed += std::max(0.0f, dt);
    if (m_elapsed >= m_currentSeconds) {
        finishCurrent();
        // The next toast is only built here; the following step attaches it and starts its time.
        startNext();
        return;
    }
    float left = m_currentSeconds - m_elapsed;
    // With 0.25 s left this gives int(127.5) = 127.
    m_opacity = left >= FADE_DURATION ? 255 : int(255.0f * left / FADE_DURATION);
    applyOpacity();
}

} // namespace host
