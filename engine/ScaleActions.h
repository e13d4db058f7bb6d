// Actions that scale a node: ScaleTo reaches a scale, ScaleBy multiplies the
// scale it starts from.
#pragma once

#include "engine/ActionInterval.h"

namespace engine {

class ScaleTo : public ActionInterval
{
public:
    // Autoreleased; `duration` in seconds.
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool initWithDuration(float duration, float scaleX, float scaleY);

    ScaleTo* clone() const override;
    // No way back from an absolute scale: null.
    ScaleTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    ScaleTo() = default;

    float m_endX = 1.0f, m_endY = 1.0f;
    float m_startX = 1.0f, m_startY = 1.0f;
};

class ScaleBy : public ActionInterval
{
public:
    static ScaleBy* create(float duration, float factor) { return create(duration, factor, factor); }
    static ScaleBy* create(float duration, float factorX, float factorY);
    bool initWithDuration(float duration, float factorX, float factorY);

    ScaleBy* clone() const override;
    // Scales by the inverse factors; null when a factor is 0.
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    ScaleBy() = default;

    float m_factorX = 1.0f, m_factorY = 1.0f;
    float m_startX = 1.0f, m_startY = 1.0f;
};

} // namespace engine
