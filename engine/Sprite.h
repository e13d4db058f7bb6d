// A node that shows a rectangle of a texture. Its content size is the size
// of that rectangle. Colour and opacity tint the picture; the texture and the
// rectangle are kept for the drawing backend (headless draws nothing).
//
// Texture rectangles are in texture pixels with the origin at the top left
// (y down), as pictures are stored.
#pragma once

#include "engine/Node.h"
#include "engine/RenderBackend.h"

#include <string>

namespace engine {

class SpriteFrame;
class Texture2D;

class Sprite : public Node
{
public:
    // An empty sprite (no texture, size 0); autoreleased.
    static Sprite* create();
    // The whole picture of `filename` through the texture cache; null when it
    // cannot be loaded (the cache logs the name once).
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    // Null when `texture` is null.
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);

    bool init() override;
    // Retains `texture` (may be null) and shows `rect` of it.
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);

    // Keeps the rectangle unless none was set, then takes the whole texture.
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return m_texture; }
    // Shows `rect` of the texture and takes its size as the content size.
    virtual void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return m_rect; }

    // Shows the frame's texture and rectangle; a null frame is ignored.
    virtual void setSpriteFrame(SpriteFrame* frame);
    void setDisplayFrame(SpriteFrame* frame) { setSpriteFrame(frame); }
    // True when the sprite shows the frame's texture and rectangle.
    bool isFrameDisplayed(const SpriteFrame* frame) const;

    // Mirrors the picture inside the content box.
    void setFlipX(bool flip);
    bool isFlipX() const { return m_flipX; }
    void setFlipY(bool flip);
    bool isFlipY() const { return m_flipY; }

    // Alpha blending with straight (not premultiplied) colours unless set.
    void setBlendMode(BlendMode mode) { m_blendMode = mode; }
    BlendMode getBlendMode() const { return m_blendMode; }

    // The quad in node space (lower left at 0, 0) with texture coordinates;
    // the vertex colour is the node's own colour and opacity.
    const Quad& getQuad() const { return m_quad; }

    void setColor(const Color3B& color) override;
    void setOpacity(uint8_t opacity) override;
    void draw(RenderBackend& backend, const AffineTransform& nodeToWorld) override;

protected:
    Sprite() = default;
    ~Sprite() override;

    void updateQuad();

    Texture2D* m_texture = nullptr;
    Rect m_rect;
    bool m_flipX = false;
    bool m_flipY = false;
    BlendMode m_blendMode = BlendMode::ALPHA_NON_PREMULTIPLIED;
    Quad m_quad;
};

} // namespace engine
