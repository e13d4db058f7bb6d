// Actions that move a node: MoveBy shifts it by a distance, MoveTo takes it to
// a point. Design units in the parent's space.
#pragma once

#include "engine/ActionInterval.h"
#include "engine/Types.h"

namespace engine {

class MoveBy : public ActionInterval
{
public:
    // Autoreleased; `duration` in seconds.
    static MoveBy* create(float duration, const Vec2& delta);
    bool initWithDuration(float duration, const Vec2& delta);

    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    MoveBy() = default;

    Vec2 m_delta;
    Vec2 m_start;
};

class MoveTo : public ActionInterval
{
public:
    static MoveTo* create(float duration, const Vec2& position);
    bool initWithDuration(float duration, const Vec2& position);

    MoveTo* clone() const override;
    // A move to a point has no way back: null.
    MoveTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    MoveTo() = default;

    Vec2 m_end;
    Vec2 m_start;
};

} // namespace engine
