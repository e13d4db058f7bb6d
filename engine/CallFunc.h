// Instant actions that call a function: CallFunc with no argument, CallFuncN
// with the node the action runs on. Mostly the last step of a Sequence.
#pragma once

#include "engine/ActionInstant.h"

#include <functional>

namespace engine {

class CallFunc : public ActionInstant
{
public:
    // Autoreleased; an empty function makes an action that does nothing.
    static CallFunc* create(std::function<void()> func);

    CallFunc* clone() const override;
    // A call has no direction: a copy.
    CallFunc* reverse() const override;
    void update(float time) override;

protected:
    CallFunc() = default;

    std::function<void()> m_func;
};

class CallFuncN : public ActionInstant
{
public:
    static CallFuncN* create(std::function<void(Node*)> func);

    CallFuncN* clone() const override;
    CallFuncN* reverse() const override;
    void update(float time) override;

protected:
    CallFuncN() = default;

    std::function<void(Node*)> m_func;
};

} // namespace engine
