// Runs actions one after another. Each starts when the one before it ends,
// from the state that one left; time left over from a finished step passes on
// to the next action in the same frame, so a frame that spans several actions
// finishes all of them in order.
#pragma once

#include "engine/ActionInterval.h"

#include <initializer_list>
#include <vector>

namespace engine {

class Sequence : public ActionInterval
{
public:
    // Autoreleased; null entries are skipped. The actions are retained.
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);

    Sequence* clone() const override;
    // The reversed actions in reverse order; null when one has no reverse.
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

    const std::vector<FiniteTimeAction*>& getActions() const { return m_actions; }

protected:
    Sequence() = default;
    ~Sequence() override;
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);

    std::vector<FiniteTimeAction*> m_actions;
    std::vector<float> m_ends; // seconds from the start at which each action ends
    std::size_t m_current = 0;
    bool m_currentStarted = false;
};

} // namespace engine
