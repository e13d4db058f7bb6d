// Actions on a node's colour: TintTo reaches a colour, TintBy adds signed
// amounts to each component (kept in 0..255).
#pragma once

#include "engine/ActionInterval.h"
#include "engine/Types.h"

namespace engine {

class TintTo : public ActionInterval
{
public:
    // Autoreleased; `duration` in seconds.
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
    bool initWithDuration(float duration, const Color3B& color);

    TintTo* clone() const override;
    // No way back from an absolute colour: null.
    TintTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    TintTo() = default;

    Color3B m_to;
    Color3B m_from;
};

class TintBy : public ActionInterval
{
public:
    static TintBy* create(float duration, int deltaRed, int deltaGreen, int deltaBlue);
    bool initWithDuration(float duration, int deltaRed, int deltaGreen, int deltaBlue);

    TintBy* clone() const override;
    TintBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    TintBy() = default;

    int m_deltaR = 0, m_deltaG = 0, m_deltaB = 0;
    Color3B m_from;
};

} // namespace engine
