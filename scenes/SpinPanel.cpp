/*
 * Draws the cue ball's face at half opacity with a marker on it, which setPoint moves in the
 * panel's own coordinates.
 */
#include "scenes/SpinPanel.h"

#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include <cstdint>

namespace {

constexpr const char* BALL_PICTURE = "game/spin_ball.png";
constexpr const char* POINT_PICTURE = "game/spin_point.png";
constexpr uint8_t HALF_CLEAR = 128;

} // namespace

SpinPanel* SpinPanel::create()
{
    return engine::autoreleaseIfInit(new SpinPanel());
}

bool SpinPanel::init()
{
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(BALL_PICTURE);
    // Without a texture the rectangle is empty too, since there is no size to read.
    if (!initWithTexture(texture, texture ? engine::Rect(engine::Vec2(), texture->getContentSize()) : engine::Rect()))
        return false;
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    setOpacity(HALF_CLEAR);
    m_point = engine::Sprite::create(POINT_PICTURE);
    // An empty sprite stands in, so the lines below have a node to place.
    if (!m_point)
        m_point = engine::Sprite::create();
    m_point->setPosition(CENTRE_X, CENTRE_Y);
    m_point->setOpacity(HALF_CLEAR);
    addChild(m_point);
    return true;
}

void SpinPanel::setPoint(float x, float y)
{
    if (m_point)
        m_point->setPosition(x, y);
}
