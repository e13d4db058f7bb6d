// Slides the in scene over the design area from one edge while the out scene
// moves off the other way.
#pragma once

#include "engine/TransitionScene.h"

namespace engine {

class TransitionSlideIn : public TransitionScene
{
public:
    // The edge the in scene comes from.
    enum class From
    {
        LEFT,
        RIGHT,
        TOP,
        BOTTOM
    };

    // A new autoreleased slide, or null.
    static TransitionSlideIn* create(float duration, Scene* scene, From from);
    bool initWithDuration(float duration, Scene* scene, From from);

    From getFrom() const { return m_from; }

protected:
    TransitionSlideIn() = default;

    void startTransition() override;
    void updateTransition(float progress) override;

    // Where the in scene starts (design units); the out scene ends at minus this.
    Vec2 startOffset() const;

    From m_from = From::LEFT;
};

} // namespace engine
