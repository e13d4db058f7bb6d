/*
 * Changes a node's colour over time. Starting an action records the node's colour, and each update
 * computes the new colour from that record and the progress, not from the last frame, so rounding
 * does not build up. Start must therefore come before update.
 */
#include "engine/TintActions.h"

#include "engine/ActionLerp.h"
#include "engine/Node.h"

#include <algorithm>

namespace engine {

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue)
{
    auto* action = new TintTo();
    action->initWithDuration(duration, Color3B(red, green, blue));
    action->autorelease();
    return action;
}

bool TintTo::initWithDuration(float duration, const Color3B& color)
{
    ActionInterval::initWithDuration(duration);
    m_to = color;
    return true;
}

TintTo* TintTo::clone() const
{
    // Copies the settings only; the start colour is taken afresh when the copy starts.
    return create(m_duration, m_to.r, m_to.g, m_to.b);
}

void TintTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_from = target ? target->getColor() : Color3B::WHITE();
}

void TintTo::update(float time)
{
    if (!m_target)
        return;
    m_target->setColor(Color3B(detail::lerpByte(m_from.r, m_to.r, time), detail::lerpByte(m_from.g, m_to.g, time),
                               detail::lerpByte(m_from.b, m_to.b, time)));
}

TintBy* TintBy::create(float duration, int deltaRed, int deltaGreen, int deltaBlue)
{
    auto* action = new TintBy();
    action->initWithDuration(duration, deltaRed, deltaGreen, deltaBlue);
    action->autorelease();
    return action;
}

bool TintBy::initWithDuration(float duration, int deltaRed, int deltaGreen, int deltaBlue)
{
    ActionInterval::initWithDuration(duration);
    // A change of 255 already spans the whole range, and the limit also lets reverse() negate the
    // value without overflow.
    m_deltaR = std::clamp(deltaRed, -255, 255);
    m_deltaG = std::clamp(deltaGreen, -255, 255);
    m_deltaB = std::clamp(deltaBlue, -255, 255);
    return true;
}

TintBy* TintBy::clone() const
{
    return create(m_duration, m_deltaR, m_deltaG, m_deltaB);
}

// Negates the amounts, not the effect: 200 with +100 stops at 255, and the reverse then leads to
// 155 instead of 200.
TintBy* TintBy::reverse() const
{
    return create(m_duration, -m_deltaR, -m_deltaG, -m_deltaB);
}

void TintBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_from = target ? target->getColor() : Color3B::WHITE();
}

void TintBy::update(float time)
{
    if (!m_target)
        return;
    auto channel = [time](uint8_t from, int delta) {
        // Added as int so that the sum cannot wrap in a byte: 200 + 100 = 300 becomes 255, and the
        // colour moves from 200 towards 255 over the full duration.
        int to = std::clamp(int(from) + delta, 0, 255);
        return detail::lerpByte(from, uint8_t(to), time);
    };
    m_target->setColor(Color3B(channel(m_from.r, m_deltaR), channel(m_from.g, m_deltaG), channel(m_from.b, m_deltaB)));
}

} // namespace engine
