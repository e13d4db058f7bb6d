/*
 * Drives a node's opacity over time: a fade takes its end value at creation and its start value
 * when it begins on a target, and each update hands both, with the time, to lerpByte. FadeIn and
 * FadeOut only fix the end at 255 or 0, and reverse on one creates the other.
 */
#include "engine/FadeActions.h"

#include "engine/ActionLerp.h"
#include "engine/Node.h"

namespace engine {

FadeTo* FadeTo::create(float duration, uint8_t opacity)
{
    auto* action = new FadeTo();
    action->initWithDuration(duration, opacity);
    action->autorelease();
    return action;
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity)
{
    ActionInterval::initWithDuration(duration);
    m_to = opacity;
    return true;
}

FadeTo* FadeTo::clone() const
{
    return create(m_duration, m_to);
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Read at the start and not at creation, so a clone, which carries only duration and end
    // value, picks up its own target's opacity.
    m_from = target ? target->getOpacity() : 255;
}

void FadeTo::update(float time)
{
    if (m_target)
        m_target->setOpacity(detail::lerpByte(m_from, m_to, time));
}

FadeIn* FadeIn::create(float duration)
{
    auto* action = new FadeIn();
    action->initWithDuration(duration, 255);
    action->autorelease();
    return action;
}

FadeIn* FadeIn::clone() const
{
    return create(m_duration);
}

FadeTo* FadeIn::reverse() const
{
    return FadeOut::create(m_duration);
}

FadeOut* FadeOut::create(float duration)
{
    auto* action = new FadeOut();
    action->initWithDuration(duration, 0);
    action->autorelease();
    return action;
}

FadeOut* FadeOut::clone() const
{
    return create(m_duration);
}

FadeTo* FadeOut::reverse() const
{
    return FadeIn::create(m_duration);
}

} // namespace engine
