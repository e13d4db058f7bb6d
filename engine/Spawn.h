// Runs actions at the same time; it lasts as long as the longest, and each
// action stops when its own time is up.
#pragma once

#include "engine/ActionInterval.h"

#include <initializer_list>
#include <vector>

namespace engine {

class Spawn : public ActionInterval
{
public:
    // Autoreleased; null entries are skipped. The actions are retained.
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);

    Spawn* clone() const override;
    // Each action reversed; null when one has no reverse.
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

    const std::vector<FiniteTimeAction*>& getActions() const { return m_actions; }

protected:
    Spawn() = default;
    ~Spawn() override;
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);

    std::vector<FiniteTimeAction*> m_actions;
    std::vector<bool> m_running;
};

} // namespace engine
