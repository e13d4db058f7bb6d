/*
 * Wraps a function in an action whose update calls it, after the base class's update. Clones and
 * reversals go through create, so each is a new autoreleased action with its own copy of the
 * function.
 */
#include "engine/CallFunc.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> func)
{
    auto* action = new CallFunc();
    action->m_func = std::move(func);
    action->autorelease();
    return action;
}

CallFunc* CallFunc::clone() const
{
    return create(m_func);
}

CallFunc* CallFunc::reverse() const
{
    return create(m_func);
}

void CallFunc::update(float time)
{
    ActionInstant::update(time);
    // Copied first: the call may stop and drop the action that holds it.
    if (auto func = m_func)
        func();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> func)
{
    auto* action = new CallFuncN();
    action->m_func = std::move(func);
    action->autorelease();
    return action;
}

CallFuncN* CallFuncN::clone() const
{
    return create(m_func);
}

CallFuncN* CallFuncN::reverse() const
{
    return create(m_func);
}

void CallFuncN::update(float time)
{
    ActionInstant::update(time);
    // m_target is read before the call starts, so func gets the node even if it stops this action.
    if (auto func = m_func)
        func(m_target);
}

} // namespace engine
