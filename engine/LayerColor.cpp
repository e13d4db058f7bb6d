/*
 * Fills the layer's content rectangle with the node's displayed colour and opacity, so parents
 * that cascade theirs tint and fade it. The shorter init forms lead to the three-argument
 * initWithColor, which splits the colour into the node's RGB and opacity.
 */
#include "engine/LayerColor.h"

#include "engine/Director.h"
#include "engine/RenderBackend.h"

namespace engine {

LayerColor* LayerColor::create()
{
    return autoreleaseIfInit(new LayerColor());
}

LayerColor* LayerColor::create(const Color4B& color)
{
    LayerColor* layer = new LayerColor();
    return autoreleaseIf(layer, layer->initWithColor(color));
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height)
{
    LayerColor* layer = new LayerColor();
    return autoreleaseIf(layer, layer->initWithColor(color, width, height));
}

bool LayerColor::init()
{
    return initWithColor(Color4B(0, 0, 0, 0));
}

bool LayerColor::initWithColor(const Color4B& color)
{
    Size visible = Director::getInstance()->getVisibleSize();
    return initWithColor(color, visible.width, visible.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height)
{
    // The qualified call matters: the virtual init() of this class leads back here and would
    // recurse without end.
    if (!Layer::init())
        return false;
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    // Must follow Layer::init, which sets the content size to the window size.
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::changeWidth(float width)
{
    setContentSize(Size(width, m_contentSize.height));
}

void LayerColor::changeHeight(float height)
{
    setContentSize(Size(m_contentSize.width, height));
}

void LayerColor::changeWidthAndHeight(float width, float height)
{
    setContentSize(Size(width, height));
}

void LayerColor::draw(RenderBackend& backend, const AffineTransform& nodeToWorld)
{
    // The displayed value includes the parents' fading, so a layer under a fully faded cascading
    // parent is skipped too.
    uint8_t opacity = getDisplayedOpacity();
    if (opacity == 0)
        return;
    backend.drawSolidRect(nodeToWorld, Rect(0.0f, 0.0f, m_contentSize.width, m_contentSize.height),
                          Color4B(getDisplayedColor(), opacity));
}

} // namespace engine
