// Actions on a node's opacity (0..255): FadeTo reaches a value from wherever
// the node is; FadeIn ends opaque, FadeOut transparent.
#pragma once

#include "engine/ActionInterval.h"

#include <cstdint>

namespace engine {

class FadeTo : public ActionInterval
{
public:
    // Autoreleased; `duration` in seconds.
    static FadeTo* create(float duration, uint8_t opacity);
    bool initWithDuration(float duration, uint8_t opacity);

    FadeTo* clone() const override;
    // No way back from an absolute opacity: null.
    FadeTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    FadeTo() = default;

    uint8_t m_to = 255;
    uint8_t m_from = 255;
};

class FadeIn : public FadeTo
{
public:
    static FadeIn* create(float duration);

    FadeIn* clone() const override;
    // A FadeOut of the same duration.
    FadeTo* reverse() const override;

protected:
    FadeIn() = default;
};

class FadeOut : public FadeTo
{
public:
    static FadeOut* create(float duration);

    FadeOut* clone() const override;
    // A FadeIn of the same duration.
    FadeTo* reverse() const override;

protected:
    FadeOut() = default;
};

} // namespace engine
