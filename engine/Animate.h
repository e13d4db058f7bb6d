// Runs an Animation on a sprite: switches the sprite's frame as time passes
// and ends on the last frame (or, when the animation asks, on the frame the
// sprite had before). On a node that is not a Sprite it only lets time pass.
#pragma once

#include "engine/ActionInterval.h"

namespace engine {

class Animation;
class Sprite;
class SpriteFrame;

class Animate : public ActionInterval
{
public:
    // Retains `animation`; null when it is null. Autoreleased.
    static Animate* create(Animation* animation);

    Animation* getAnimation() const { return m_animation; }

    Animate* clone() const override;
    // The frames in reverse order.
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    Animate() = default;
    ~Animate() override;

    Animation* m_animation = nullptr;
    Sprite* m_sprite = nullptr; // the target when it is a sprite
    SpriteFrame* m_originalFrame = nullptr;
    long m_shownIndex = -1;
};

} // namespace engine
