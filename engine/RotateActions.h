// Actions that turn a node (degrees, clockwise): RotateTo takes the shorter
// way to an angle, RotateBy turns by an angle.
#pragma once

#include "engine/ActionInterval.h"

namespace engine {

class RotateTo : public ActionInterval
{
public:
    // Autoreleased; `duration` in seconds.
    static RotateTo* create(float duration, float degrees);
    bool initWithDuration(float duration, float degrees);

    RotateTo* clone() const override;
    // No way back from an absolute angle: null.
    RotateTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    RotateTo() = default;

    float m_end = 0.0f;
    float m_start = 0.0f;
    float m_diff = 0.0f;
};

class RotateBy : public ActionInterval
{
public:
    static RotateBy* create(float duration, float degrees);
    bool initWithDuration(float duration, float degrees);

    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    RotateBy() = default;

    float m_angle = 0.0f;
    float m_start = 0.0f;
};

} // namespace engine
