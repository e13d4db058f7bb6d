/*
 * Builds timed waits; copying and reversing both make a new action through create.
 */
#include "engine/DelayTime.h"

namespace engine {

DelayTime* DelayTime::create(float duration)
{
    auto* action = new DelayTime();
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

DelayTime* DelayTime::clone() const
{
    // Only the duration carries over, not any progress already made.
    return create(m_duration);
}

DelayTime* DelayTime::reverse() const
{
    return create(m_duration);
}

} // namespace engine
