/*
 * Implements a button that turns dispatcher touches into callbacks and swaps its child pictures to
 * match. Entering the stage registers it with the touch dispatcher and leaving removes it. A touch
 * must start inside an active button, and the callback's result then decides whether the button
 * claims it; later moves and the end report whether the finger is still inside. The enabled state,
 * the touch switch and the visibility of the button and its ancestors together decide whether
 * callbacks run.
 */
#include "ui/TouchSprite.h"

#include "engine/Director.h"
#include "engine/Touch.h"
#include "engine/TouchDispatcher.h"

TouchSprite* TouchSprite::create(const char* normal, const char* selected, const char* disabled, engine::Ref* target,
                                 SEL_ClickHandler callback)
{
    TouchSprite* button = new TouchSprite();
    return engine::autoreleaseIf(button, button->initWithNormalImage(normal, selected, disabled, target, callback));
}

TouchSprite* TouchSprite::createWithSprites(engine::Sprite* normal, engine::Sprite* selected, engine::Sprite* disabled,
                                            engine::Ref* target, SEL_ClickHandler callback)
{
    TouchSprite* button = new TouchSprite();
    return engine::autoreleaseIf(button, button->initWithNormalSprite(normal, selected, disabled, target, callback));
}

TouchSprite::~TouchSprite()
{
    if (engine::Director* director = engine::Director::getInstanceIfExists())
        director->getTouchDispatcher()->removeDelegate(static_cast<engine::TargetedTouchDelegate*>(this));
}

bool TouchSprite::initWithNormalImage(const char* normal, const char* selected, const char* disabled,
                                      engine::Ref* target, SEL_ClickHandler callback)
{
    engine::Sprite* normalSprite = normal ? engine::Sprite::create(normal) : nullptr;
    engine::Sprite* selectedSprite = selected ? engine::Sprite::create(selected) : nullptr;
    engine::Sprite* disabledSprite = disabled ? engine::Sprite::create(disabled) : nullptr;
    return initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, target, callback);
}

bool TouchSprite::initWithNormalSprite(engine::Sprite* normal, engine::Sprite* selected, engine::Sprite* disabled,
                                       engine::Ref* target, SEL_ClickHandler callback)
{
    if (!engine::Sprite::init() || !normal)
        return false;
    setCallBack(target, callback);
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    setEnabled(true);
    m_selected = false;
    // setEnabled returns early when the state does not change, so the pictures are refreshed here
    // in either case.
    updateImagesVisibility();
    return true;
}

void TouchSprite::setCallBack(engine::Ref* target, SEL_ClickHandler callback)
{
    m_target = target;
    m_callback = callback;
    // A null target clears the callback but leaves the touch switch as it was.
    if (target)
        m_touchEnable = true;
}

void TouchSprite::setClickFunc(ClickFunc func)
{
    m_clickFunc = std::move(func);
    if (m_clickFunc)
        m_touchEnable = true;
}

void TouchSprite::attachImage(engine::Sprite*& slot, engine::Sprite* image, int zOrder, int tag)
{
    if (slot == image)
        return;
    // The new picture is added before the old one goes. A null image just empties the slot.
    if (image) {
        image->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
        image->setPosition(0.0f, 0.0f);
        addChild(image, zOrder, tag);
    }
    if (slot)
        removeChild(slot, true);
    // The slot must be replaced before the refresh, which would otherwise use the picture just
    // removed.
    slot = image;
    updateImagesVisibility();
}

void TouchSprite::setNormalImage(engine::Sprite* image)
{
    if (!image || image == m_normalImage)
        return;
    attachImage(m_normalImage, image, Z_NORMAL, TAG_NORMAL);
    // The normal picture alone sets the button's size, and so the hit area; the other two pictures
    // never change it.
    setContentSize(image->getContentSize());
}

void TouchSprite::setSelectedImage(engine::Sprite* image)
{
    attachImage(m_selectedImage, image, Z_SELECTED, TAG_SELECTED);
}

void TouchSprite::setDisabledImage(engine::Sprite* image)
{
    attachImage(m_disabledImage, image, Z_DISABLED, TAG_DISABLED);
}

void TouchSprite::setSelectedImageAutoCreate()
{
    if (!m_normalImage)
        return;
    engine::Sprite* image =
        engine::Sprite::createWithTexture(m_normalImage->getTexture(), m_normalImage->getTextureRect());
    if (!image)
        return;
    // Makes the copy one pixel narrower: a width of 100 gives a scale of 0.99. The check avoids
    // dividing by zero. attachImage anchors the copy at (0, 0), so it shrinks towards that corner.
    float w = m_normalImage->getContentSize().width;
    if (w > 0.0f)
        image->setScale((w - 1.0f) / w);
    image->setOpacity(200);
    setSelectedImage(image);
}

void TouchSprite::setDisabledImageAutoCreate()
{
    if (!m_normalImage)
        return;
    engine::Sprite* image =
        engine::Sprite::createWithTexture(m_normalImage->getTexture(), m_normalImage->getTextureRect());
    if (!image)
        return;
    image->setColor(engine::Color3B(55, 55, 55));
    image->setOpacity(196);
    setDisabledImage(image);
}

void TouchSprite::updateImagesVisibility()
{
    // A disabled button without a disabled picture keeps showing the normal one.
    bool showDisabled = !m_enabled && m_disabledImage;
    if (m_normalImage)
        m_normalImage->setVisible(!showDisabled);
    if (m_selectedImage)
        m_selectedImage->setVisible(false);
    if (m_disabledImage)
        m_disabledImage->setVisible(showDisabled);
}

void TouchSprite::selected()
{
    m_selected = true;
    if (!m_normalImage)
        return;
    if (m_disabledImage)
        m_disabledImage->setVisible(false);
    if (m_selectedImage) {
        m_normalImage->setVisible(false);
        m_selectedImage->setVisible(true);
    } else {
        m_normalImage->setVisible(true);
    }
}

void TouchSprite::unselected()
{
    m_selected = false;
    // A button disabled during a press goes back to its disabled picture here, not to the normal
    // one.
    if (!m_enabled) {
        updateImagesVisibility();
        return;
    }
    if (m_normalImage)
        m_normalImage->setVisible(true);
    if (m_selectedImage)
        m_selectedImage->setVisible(false);
    if (m_disabledImage)
        m_disabledImage->setVisible(false);
}

void TouchSprite::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    updateImagesVisibility();
}

engine::Rect TouchSprite::rect() const
{
    // Must use the same origin as convertTouchToNodeSpaceAR, the anchor point. A 100 x 40 button
    // anchored at (0.5, 0.5) gives (-50, -20, 100, 40).
    const engine::Size& size = getContentSize();
    const engine::Vec2& anchor = getAnchorPoint();
    return engine::Rect(-size.width * anchor.x, -size.height * anchor.y, size.width, size.height);
}

bool TouchSprite::containsTouchLocation(engine::Touch* touch) const
{
    return touch && rect().containsPoint(convertTouchToNodeSpaceAR(touch));
}

bool TouchSprite::getIsParentVisible(engine::Node* node)
{
    // Starts at the node itself, since a visible node under a hidden ancestor is not drawn and
    // must not react.
    for (engine::Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible())
            return false;
    }
    return true;
}

bool TouchSprite::OnClick(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside)
{
    // The member callback wins when both kinds are set. The function form receives this button in
    // place of sender.
    if (m_target && m_callback)
        return (m_target->*m_callback)(sender, touch, phase, tag, inside);
    if (m_clickFunc)
        return m_clickFunc(this, touch, phase, tag, inside);
    return false;
}

bool TouchSprite::isActive()
{
    return m_touchEnable && m_enabled && isVisible() && getIsParentVisible(this);
}

bool TouchSprite::onTouchBegan(engine::Touch* touch)
{
    // Recorded even when the touch is then refused, so getPhase does not prove that the button was
    // pressed.
    m_phase = CLICK_BEGAN;
    if (!containsTouchLocation(touch) || !isActive())
        return false;
    // The callback may close the popup that holds this button.
    retain();
    // The pressed picture appears only after the callback has accepted the touch; returning false
    // leaves the button unpressed.
    bool claimed = OnClick(this, touch, CLICK_BEGAN, getTag(), true);
    if (claimed)
        selected();
    release();
    return claimed;
}

void TouchSprite::onTouchMoved(engine::Touch* touch)
{
    m_phase = CLICK_MOVED;
    // Sliding off shows the normal picture and sliding back shows the pressed one; the callback
    // hears of both through inside.
    bool inside = containsTouchLocation(touch);
    if (inside)
        selected();
    else
        unselected();
    if (!isActive())
        return;
    retain();
    OnClick(this, touch, CLICK_MOVED, getTag(), inside);
    release();
}

void TouchSprite::onTouchEnded(engine::Touch* touch)
{
    m_phase = CLICK_ENDED;
    // An end outside the button is reported too, so a callback that acts on a click has to check
    // inside. The reference taken next keeps the button alive for unselected, which runs after the
    // callback even if the button is no longer active.
    bool inside = containsTouchLocation(touch);
    retain();
    if (isActive())
        OnClick(this, touch, CLICK_ENDED, getTag(), inside);
    unselected();
    release();
}

void TouchSprite::onTouchCancelled(engine::Touch*)
{
    // Only the pictures and the pressed flag are reset; the callback is not called and m_phase
    // keeps its last value.
    unselected();
}

void TouchSprite::onEnter()
{
    // m_swallow is handed over at registration, so a later setSwallow has no effect until the next
    // onEnter.
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, TOUCH_PRIORITY, m_swallow);
    engine::Sprite::onEnter();
}

void TouchSprite::onExit()
{
    engine::Director::getInstance()->getTouchDispatcher()->removeDelegate(
        static_cast<engine::TargetedTouchDelegate*>(this));
    engine::Sprite::onExit();
}
