/*
 * Cuts a texture rectangle into at most nine slices and fits them to the content size. The cap
 * insets become four border widths in updateInsets, and updateQuads combines these with the
 * content size into a cached list of node-space quads. Setters for insets, size, colour and
 * opacity rebuild that cache, so m_quads stays in step with them. Drawing only carries the cached
 * quads into world space and passes them to the backend in one call.
 */
#include "engine/Scale9Sprite.h"

#include <algorithm>
#include <array>

#include "engine/QuadGeometry.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include <algorithm>

namespace engine {

Scale9Sprite* Scale9Sprite::create(const std::string& filename, const Rect& capInsets)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture)
        return nullptr;
    return createWithTexture(texture, Rect(Vec2(), texture->getContentSize()), capInsets);
}

Scale9Sprite* Scale9Sprite::create(const std::string& filename, const Rect& rect, const Rect& capInsets)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    return texture ? createWithTexture(texture, rect, capInsets) : nullptr;
}

Scale9Sprite* Scale9Sprite::createWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets)
{
    if (!texture)
        return nullptr;
    auto* sprite = new Scale9Sprite();
    return autoreleaseIf(sprite, sprite->initWithTexture(texture, rect, capInsets));
}

Scale9Sprite::~Scale9Sprite()
{
    releaseAndClear(m_texture);
}

bool Scale9Sprite::initWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets)
{
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE());
    assignRetained(m_texture, texture);
    m_rect = rect;
    m_capInsets = capInsets;
    // The texture, rectangle and border widths must be in place before setContentSize, which
    // builds the quads from them.
    updateInsets();
    setContentSize(rect.size);
    return true;
}

void Scale9Sprite::setCapInsets(const Rect& capInsets)
{
    m_capInsets = capInsets;
    updateInsets();
    updateQuads();
}

void Scale9Sprite::updateInsets()
{
    float w = m_rect.size.width;
    float h = m_rect.size.height;
    Rect centre = m_capInsets;
    // Only a rectangle that is zero in all four values selects the middle third. A zero size at
    // another origin is kept, and the centre then covers no texture pixels.
    if (centre.size.width == 0.0f && centre.size.height == 0.0f && centre.origin == Vec2())
        centre = Rect(w / 3.0f, h / 3.0f, w / 3.0f, h / 3.0f);
    // Insets outside the picture would give negative slices.
    float left = std::clamp(centre.getMinX(), 0.0f, w);
    // Using left as the lower limit keeps the right edge from crossing it. On a picture 48 wide, a
    // centre from 40 to 60 is cut to 40..48, giving a left border of 40 and a right border of 0.
    float right = std::clamp(centre.getMaxX(), left, w);
    float top = std::clamp(centre.getMinY(), 0.0f, h);
    float bottom = std::clamp(centre.getMaxY(), top, h);
    m_insetLeft = left;
    m_insetRight = w - right;
    m_insetTop = top;
    m_insetBottom = h - bottom;
}

void Scale9Sprite::setContentSize(const Size& size)
{
    Node::setContentSize(Size(std::max(0.0f, size.width), std::max(0.0f, size.height)));
    updateQuads();
}

void Scale9Sprite::setColor(const Color3B& color)
{
    Node::setColor(color);
    updateQuads();
}

void Scale9Sprite::setOpacity(uint8_t opacity)
{
    Node::setOpacity(opacity);
    updateQuads();
}

void Scale9Sprite::updateQuads()
{
    m_quads.clear();
    // Until initWithTexture has assigned the texture, a setter leaves the list empty.
    if (!m_texture)
        return;
    const Size& size = getContentSize();
    // When the size is below the two borders, the borders shrink in proportion
    // and the centre vanishes.
    auto borders = [](float first, float second, float length) {
        // Borders of 21 and 21 in a width of 30 become 21 * 30 / 42 = 15 each. The sum > 0 test
        // avoids a division by zero when there are no borders.
        float sum = first + second;
        if (sum > length && sum > 0.0f)
            return std::pair(first * length / sum, second * length / sum);
        return std::pair(first, second);
    };
    auto [left, right] = borders(m_insetLeft, m_insetRight, size.width);
    auto [bottom, top] = borders(m_insetBottom, m_insetTop, size.height);

    float xs[4] = {0.0f, left, size.width - right, size.width};
    float ys[4] = {0.0f, bottom, size.height - top, size.height}; // node space, y up
    // Texture cuts use the unshrunk insets, so squeezed borders still show their whole picture.
    // For 21-pixel borders on a picture 48 wide drawn at 100, xs is 0, 21, 79, 100 and u is 0, 21,
    // 27, 48 from the rectangle's left edge.
    float u[4] = {m_rect.getMinX(), m_rect.getMinX() + m_insetLeft, m_rect.getMaxX() - m_insetRight, m_rect.getMaxX()};
    // Texture rows run top down: the bottom row of the node is the last rows of pixels.
    float v[4] = {m_rect.getMaxY(), m_rect.getMaxY() - m_insetBottom, m_rect.getMinY() + m_insetTop, m_rect.getMinY()};
    Size textureSize = m_texture->getContentSize();
    Color4B color(m_color, m_opacity);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Rect local(xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]);
            if (local.size.width <= 0.0f || local.size.height <= 0.0f)
                continue;
            // v falls as the row index rises, so v[row + 1] is the upper edge of the slice and the
            // height comes out positive.
            Rect pixels(u[col], v[row + 1], u[col + 1] - u[col], v[row] - v[row + 1]);
            m_quads.push_back(detail::makeQuad(local, pixels, textureSize, false, false, color));
        }
    }
}

void Scale9Sprite::draw(RenderBackend& backend, const AffineTransform& nodeToWorld)
{
    if (!m_texture || m_quads.empty())
        return;
    // The cached quads hold the node's own colour and opacity; the displayed ones are fetched at
    // each draw, so a change in them needs no rebuild of the cache.
    Color4B color(getDisplayedColor(), getDisplayedOpacity());
    // At most nine pieces: built on the stack, so drawing allocates nothing.
    std::array<Quad, 9> world;
    std::size_t count = std::min(m_quads.size(), world.size());
    for (std::size_t i = 0; i < count; ++i)
        world[i] = detail::transformQuad(m_quads[i], nodeToWorld, color);
    backend.drawQuads(m_texture, world.data(), count, m_blendMode);
}

} // namespace engine
