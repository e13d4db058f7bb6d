// Runs actions on their targets. Stepped once per frame from the scheduler
// (system priority, before every other update).
//
// While a target has actions the manager retains it and each of its actions.
// Actions may add or remove actions (their own included) from inside step():
// removed actions are stopped at once and freed after the pass; added ones
// first step on the next frame. Main thread only.
#pragma once

#include "engine/Ref.h"

#include <cstddef>
#include <memory>
#include <unordered_set>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager : public Ref
{
public:
    ActionManager();
    ~ActionManager() override;

    // Starts `action` on `target` (startWithTarget runs now). An action runs on
    // one target at a time: adding one that is already running does nothing.
    void addAction(Action* action, Node* target, bool paused);

    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    // Removes the first action of `target` with `tag`.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);

    // First running action of `target` with `tag`, or null.
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    // A paused target's actions keep their state and do not advance; actions
    // added to a paused target start paused. removeAllActionsFromTarget forgets the state.
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    // Steps every action of every unpaused target by `dt` seconds.
    void update(float dt);

private:
    struct Element;
    class BusyScope;

    Element* findElement(const Node* target) const;
    void removeActionAt(Element& element, std::size_t index);
    void compact();

    std::vector<std::unique_ptr<Element>> m_elements; // in order of the first action added
    bool m_updating = false;
    bool m_needsCompact = false;
    int m_busy = 0;
    std::unordered_set<const Node*> m_pausedTargets;
};

} // namespace engine
