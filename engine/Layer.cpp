/*
 * Keeps the layer's entries in the touch and back-key dispatchers in step with its switches and
 * running state. The setters store the new value and go to the dispatchers only while the layer
 * runs; otherwise onEnter registers whatever is switched on by then, and onExit takes it off. A
 * change of mode, priority or swallow flag removes and adds the delegate again, since those values
 * are handed over at registration.
 */
#include "engine/Layer.h"

#include "engine/BackKeyDispatcher.h"
#include "engine/Director.h"
#include "engine/TouchDispatcher.h"

namespace engine {

Layer* Layer::create()
{
    return autoreleaseIfInit(new Layer());
}

Layer::~Layer()
{
    // Normally done by onExit; a layer destroyed while registered must not be called again.
    if (Director* director = Director::getInstanceIfExists()) {
        // The cast names which of the two touch delegate bases is meant, as a plain `this`
        // converts to both.
        director->getTouchDispatcher()->removeDelegate(static_cast<TargetedTouchDelegate*>(this));
        director->getTouchDispatcher()->removeDelegate(static_cast<StandardTouchDelegate*>(this));
        director->getBackKeyDispatcher()->removeDelegate(this);
    }
}

bool Layer::init()
{
    if (!Node::init())
        return false;
    // The position now means the lower left corner, while the centred anchor set next still serves
    // as the pivot for scale and rotation.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Layer::registerTouch()
{
    TouchDispatcher* dispatcher = Director::getInstance()->getTouchDispatcher();
    if (m_touchMode == TouchMode::ONE_BY_ONE)
        dispatcher->addTargetedDelegate(this, m_touchPriority, m_swallowsTouches);
    else
        dispatcher->addStandardDelegate(this, 0);
}

void Layer::unregisterTouch()
{
    TouchDispatcher* dispatcher = Director::getInstance()->getTouchDispatcher();
    // Both roles are removed whatever the mode: setTouchMode has already stored the new mode when
    // it calls this, so m_touchMode may not tell how the layer was registered.
    dispatcher->removeDelegate(static_cast<TargetedTouchDelegate*>(this));
    dispatcher->removeDelegate(static_cast<StandardTouchDelegate*>(this));
}

void Layer::registerBackKey()
{
    Director::getInstance()->getBackKeyDispatcher()->addDelegate(this);
}

void Layer::unregisterBackKey()
{
    Director::getInstance()->getBackKeyDispatcher()->removeDelegate(this);
}

void Layer::setTouchEnabled(bool enabled)
{
    if (m_touchEnabled == enabled)
        return;
    m_touchEnabled = enabled;
    if (m_running) {
        if (enabled)
            registerTouch();
        else
            unregisterTouch();
    }
}

void Layer::setTouchMode(TouchMode mode)
{
    if (m_touchMode == mode)
        return;
    m_touchMode = mode;
    if (m_touchEnabled && m_running) {
        unregisterTouch();
        registerTouch();
    }
}

void Layer::setTouchPriority(int priority)
{
    if (m_touchPriority == priority)
        return;
    m_touchPriority = priority;
    // Standard delegates are added with a fixed priority of 0, so in ALL_AT_ONCE mode the new
    // value is only stored, ready for a switch to ONE_BY_ONE.
    if (m_touchEnabled && m_running && m_touchMode == TouchMode::ONE_BY_ONE) {
        unregisterTouch();
        registerTouch();
    }
}

void Layer::setSwallowsTouches(bool swallows)
{
    if (m_swallowsTouches == swallows)
        return;
    m_swallowsTouches = swallows;
    if (m_touchEnabled && m_running && m_touchMode == TouchMode::ONE_BY_ONE) {
        unregisterTouch();
        registerTouch();
    }
}

void Layer::setBackKeyEnabled(bool enabled)
{
    if (m_backKeyEnabled == enabled)
        return;
    m_backKeyEnabled = enabled;
    if (m_running) {
        if (enabled)
            registerBackKey();
        else
            unregisterBackKey();
    }
}

bool Layer::onTouchBegan(Touch* touch)
{
    return false;
}

bool Layer::onBackKey()
{
    return false;
}

void Layer::onEnter()
{
    // Registered before the children enter, so layers deeper in the tree and
    // later siblings are asked for the back key before this one.
    if (m_touchEnabled)
        registerTouch();
    if (m_backKeyEnabled)
        registerBackKey();
    Node::onEnter();
}

void Layer::onExit()
{
    if (m_touchEnabled)
        unregisterTouch();
    if (m_backKeyEnabled)
        unregisterBackKey();
    Node::onExit();
}

} // namespace engine
