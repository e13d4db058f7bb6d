// A layer filled with one colour (opacity from the node's opacity).
#pragma once

#include "engine/Layer.h"

namespace engine {

class LayerColor : public Layer
{
public:
    // Transparent black over the visible area.
    static LayerColor* create();
    // `color` over the visible area (alpha becomes the opacity).
    static LayerColor* create(const Color4B& color);
    // `color` over width x height design units.
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);

    void draw(RenderBackend& backend, const AffineTransform& nodeToWorld) override;

protected:
    LayerColor() = default;
};

} // namespace engine
