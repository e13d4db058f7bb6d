// Repeat runs an action a given number of times; RepeatForever until it is
// stopped. Both restart the inner action from the node's state at the end of
// the previous round and carry left-over time into the next round.
#pragma once

#include "engine/ActionInterval.h"

namespace engine {

class Repeat : public ActionInterval
{
public:
    // Autoreleased; null when `action` is null. The action is retained.
    static Repeat* create(FiniteTimeAction* action, unsigned int times);

    Repeat* clone() const override;
    // The reversed action repeated as often; null when it has no reverse.
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

    FiniteTimeAction* getInnerAction() const { return m_inner; }
    unsigned int getTimes() const { return m_times; }

protected:
    Repeat() = default;
    ~Repeat() override;

    FiniteTimeAction* m_inner = nullptr;
    unsigned int m_times = 0;
    unsigned int m_completed = 0;
    bool m_innerRunning = false;
};

class RepeatForever : public ActionInterval
{
public:
    // Autoreleased; null when `action` is null. The action is retained.
    static RepeatForever* create(ActionInterval* action);

    RepeatForever* clone() const override;
    // Repeats the reversed action; null when it has no reverse.
    RepeatForever* reverse() const override;
    // Never done: only stopping ends it.
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float time) override {}

    ActionInterval* getInnerAction() const { return m_inner; }

protected:
    RepeatForever() = default;
    ~RepeatForever() override;

    ActionInterval* m_inner = nullptr;
};

} // namespace engine
