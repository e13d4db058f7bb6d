/*
 * Supplies the shared base of the table overlays and the banner built on it. The base's init()
 * adds the dimmer before a derived screen adds its pictures, so they draw over it. BannerScreen
 * makes both texts up front, and showVariant() switches between them by visibility.
 */
#include "scenes/EffectScreen.h"

#include "scenes/EffectKind.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Sprite.h"

EffectScreen* EffectScreen::create()
{
    return engine::autoreleaseIfInit(new EffectScreen());
}

bool EffectScreen::init()
{
    if (!engine::Node::init())
        return false;
    // A colour layer draws the untextured black rectangle at half opacity.
    engine::LayerColor* dimmer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 128), 480.0f, 800.0f);
    // The screen still counts as made without its dimmer.
    if (!dimmer)
        return true;
    const engine::Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    // Centres the design area: on a visible size of 540 x 960 the offset from the origin is (30,
    // 80).
    dimmer->setPosition(origin.x + (size.width - 480.0f) / 2, origin.y + (size.height - 800.0f) / 2);
    addChild(dimmer);
    return true;
}

engine::Sprite* EffectScreen::addPicture(const char* file, float x, float y)
{
    engine::Sprite* sprite = engine::Sprite::create(file);
    if (!sprite)
        sprite = engine::Sprite::create();
    sprite->setPosition(x, y);
    addChild(sprite);
    return sprite;
}

engine::Label* EffectScreen::addWhyLabel(float x, float y)
{
    engine::Label* label = engine::Label::create("", "", 22.0f, 440.0f, engine::TextHAlignment::CENTER);
    if (!label)
        return nullptr;
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    label->setPosition(x, y);
    addChild(label);
    return label;
}

BannerScreen* BannerScreen::create()
{
    return engine::autoreleaseIfInit(new BannerScreen());
}

bool BannerScreen::init()
{
    if (!EffectScreen::init())
        return false;
    // Both pictures share one spot, since showVariant() leaves at most one visible.
    m_startText = addPicture("game/text_start.png", 206.0f, 360.0f);
    m_foulText = addPicture("game/text_foul.png", 206.0f, 360.0f);
    m_why = addWhyLabel(206.0f, 290.0f);
    return true;
}

void BannerScreen::showVariant(int variant, const std::string& why)
{
    const bool known = variant == BANNER_START || variant == BANNER_FOUL;
    m_startText->setVisible(variant == BANNER_START);
    m_foulText->setVisible(variant == BANNER_FOUL);
    // Other variants clear the text, so an earlier foul's reason does not linger.
    if (m_why)
        m_why->setString(known && variant == BANNER_FOUL ? why : std::string());
}
