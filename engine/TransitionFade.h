// Fades the out scene to a colour over the first half, then the colour away
// to the in scene over the second half.
#pragma once

#include "engine/TransitionScene.h"

namespace engine {

class LayerColor;

class TransitionFade : public TransitionScene
{
public:
    // A new autoreleased fade through `color` (black by default), or null.
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::BLACK());
    bool initWithDuration(float duration, Scene* scene, const Color3B& color);

protected:
    TransitionFade() = default;

    void startTransition() override;
    void updateTransition(float progress) override;

    LayerColor* m_curtain = nullptr; // child of the transition
    Color3B m_color = Color3B::BLACK();
};

} // namespace engine
