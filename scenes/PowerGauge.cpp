/*
 * Draws the power gauge and converts between a finger's height, the handle's place and a power.
 * The handle is placed by its top edge, 26 above the finger, so finger heights 33 to 324 match
 * handle tops 59 to 350. Moving the handle reports no power; that is asked for separately through
 * powerFor.
 */
#include "scenes/PowerGauge.h"

#include "ui/TouchSprite.h"

#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace {

constexpr const char* GAUGE_PICTURE = "game/ui_power000.png";
constexpr const char* KNOB_PICTURE = "game/ui_power001.png";
// The finger's way on the gauge: below 33 is full power, from 324 up rest.
constexpr float FULL_Y = 33.0f;
constexpr float REST_FINGER_Y = 324.0f;
// The handle's top stands this far above the finger.
constexpr float FINGER_TO_TOP = 26.0f;
constexpr float FULL_HANDLE_Y = FULL_Y + FINGER_TO_TOP;

} // namespace

PowerGauge* PowerGauge::create(engine::Ref* target, SEL_ClickHandler handler)
{
    auto* gauge = new PowerGauge();
    return engine::autoreleaseIf(gauge, gauge->initWith(target, handler));
}

bool PowerGauge::initWith(engine::Ref* target, SEL_ClickHandler handler)
{
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(GAUGE_PICTURE);
    if (!initWithTexture(texture, texture ? engine::Rect(engine::Vec2(), texture->getContentSize()) : engine::Rect()))
        return false;
    engine::Sprite* strip = engine::Sprite::create();
    if (strip)
        strip->setTextureRect(engine::Rect(0.0f, 0.0f, 60.0f, 350.0f));
    m_handle = TouchSprite::createWithSprites(strip, nullptr, nullptr, target, handler);
    // Without a handle the gauge still counts as made and shows its picture, so the methods that
    // move the handle test m_handle first.
    if (!m_handle)
        return true;
    strip->setOpacity(0);
    m_handle->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    m_handle->setPosition(HANDLE_X, HANDLE_REST_Y);
    engine::Sprite* knob = engine::Sprite::create(KNOB_PICTURE);
    if (!knob)
        knob = engine::Sprite::create();
    knob->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    // 324 is 26 below the strip's top at 350, which puts the knob's top level with the finger.
    knob->setPosition(30.0f, 324.0f);
    m_handle->addChild(knob);
    addChild(m_handle);
    return true;
}

int PowerGauge::powerFor(float y)
{
    // The fraction is dropped twice: y = 178.5 gives 145, then 14500 / 291 = 49. The result isn't
    // clamped: y = 0 gives 111.
    return static_cast<int>(HANDLE_TRAVEL - (y - FULL_Y)) * 100 / static_cast<int>(HANDLE_TRAVEL);
}

void PowerGauge::followFinger(float y)
{
    if (!m_handle)
        return;
    const float x = m_handle->getPositionX();
    if (y <= FULL_Y)
        m_handle->setPosition(x, FULL_HANDLE_Y);
    else if (y >= REST_FINGER_Y)
        m_handle->setPosition(x, HANDLE_REST_Y);
    else
        m_handle->setPosition(x, y + FINGER_TO_TOP);
}

void PowerGauge::showPower(float power)
{
    // Power 50 puts the handle's top at 350 - 145.5 = 204.5; power isn't clamped here.
    if (m_handle)
        m_handle->setPosition(HANDLE_X, HANDLE_REST_Y - power * HANDLE_TRAVEL / 100.0f);
}

void PowerGauge::rest()
{
    if (m_handle)
        m_handle->setPosition(HANDLE_X, HANDLE_REST_Y);
}
