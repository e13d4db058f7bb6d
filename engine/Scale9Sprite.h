// A nine-slice picture: the corners keep their size, the edges stretch along
// one axis and the centre along both, so a small panel picture fills any
// preferred size.
//
// Cap insets name the stretchable centre as a rectangle inside the picture's
// rectangle (texture pixels, origin top left): (21, 21, 6, 6) on a 48 x 48
// picture leaves 21-pixel borders on the left and top and 21 on the right and
// bottom. A zero rectangle takes the middle third each way.
#pragma once

#include "engine/Node.h"
#include "engine/RenderBackend.h"

#include <string>
#include <vector>

namespace engine {

class Texture2D;

class Scale9Sprite : public Node
{
public:
    // The whole picture of `filename`; null when it cannot be loaded.
    static Scale9Sprite* create(const std::string& filename, const Rect& capInsets = Rect());
    // `rect` of the picture (texture pixels); null when it cannot be loaded.
    static Scale9Sprite* create(const std::string& filename, const Rect& rect, const Rect& capInsets);
    // Null when `texture` is null.
    static Scale9Sprite* createWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets);

    // Retains `texture`; the content size starts at the rectangle's size.
    bool initWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets);

    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return m_capInsets; }
    // Border widths in pixels: from the picture's edges to the centre slice.
    float getInsetLeft() const { return m_insetLeft; }
    float getInsetRight() const { return m_insetRight; }
    float getInsetTop() const { return m_insetTop; }
    float getInsetBottom() const { return m_insetBottom; }

    // The size drawn; same as setContentSize.
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }
    // Size of the picture's rectangle.
    const Size& getOriginalSize() const { return m_rect.size; }
    Texture2D* getTexture() const { return m_texture; }
    const Rect& getTextureRect() const { return m_rect; }

    // The slices in node space (lower left at 0, 0), bottom row first, left to
    // right; slices of zero area are left out. Vertex colour: own colour and opacity.
    const std::vector<Quad>& getQuads() const { return m_quads; }

    // Straight-alpha blending unless set.
    void setBlendMode(BlendMode mode) { m_blendMode = mode; }
    BlendMode getBlendMode() const { return m_blendMode; }

    void setContentSize(const Size& size) override;
    void setColor(const Color3B& color) override;
    void setOpacity(uint8_t opacity) override;
    void draw(RenderBackend& backend, const AffineTransform& nodeToWorld) override;

protected:
    Scale9Sprite() = default;
    ~Scale9Sprite() override;

    void updateInsets();
    void updateQuads();

    Texture2D* m_texture = nullptr;
    Rect m_rect;
    Rect m_capInsets;
    float m_insetLeft = 0.0f, m_insetRight = 0.0f, m_insetTop = 0.0f, m_insetBottom = 0.0f;
    BlendMode m_blendMode = BlendMode::ALPHA_NON_PREMULTIPLIED;
    std::vector<Quad> m_quads;
};

} // namespace engine
