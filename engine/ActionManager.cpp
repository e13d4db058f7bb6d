/*
 * Steps the actions of many nodes once per update() and holds references to both while they run.
 * Actions and their targets can call back into the manager during a step, a stop or a release, so
 * a removal only empties a slot or marks an element, and compact() erases them once the outermost
 * call ends. Until then indices and Element pointers stay valid. The methods that add, remove or
 * step actions open a BusyScope for this; pausing only sets flags.
 */
#include "engine/ActionManager.h"

#include "engine/Action.h"
#include "engine/Node.h"

#include <algorithm>
#include <cassert>

namespace engine {

struct ActionManager::Element
{
    Node* target = nullptr;       // retained while the element is live
    std::vector<Action*> actions; // retained; null marks a removed slot
    bool paused = false;
    bool removed = false;
};

// Elements are freed only when no operation of the manager is on the stack: a
// release inside one may delete a node whose destructor calls back in.
class ActionManager::BusyScope
{
public:
    explicit BusyScope(ActionManager& manager) : m_manager(manager) { ++m_manager.m_busy; }
    ~BusyScope()
    {
        // Calls nest: removeAllActions() raises the count to 1 and removeAllActionsFromTarget() to
        // 2, and only the drop back to 0 compacts.
        if (--m_manager.m_busy == 0)
            m_manager.compact();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    ActionManager& m_manager;
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager()
{
    removeAllActions();
}

ActionManager::Element* ActionManager::findElement(const Node* target) const
{
    // Removed elements are skipped, so a node that gets a new action before compact() runs is
    // given a fresh element.
    for (const auto& element : m_elements)
        if (!element->removed && element->target == target)
            return element.get();
    return nullptr;
}

void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    BusyScope busy(*this);
    if (!action || !target)
        return;
    // One target at a time: a second start would step the same state twice per frame.
    for (const auto& existing : m_elements)
        if (!existing->removed &&
            std::find(existing->actions.begin(), existing->actions.end(), action) != existing->actions.end())
            return;
    Element* element = findElement(target);
    if (!element) {
        auto created = std::make_unique<Element>();
        created->target = target;
        // The pause set lets a node paused before it had any action start its first one paused. An
        // element that already exists keeps its own flag, whatever the argument says.
        created->paused = paused || m_pausedTargets.count(target) != 0;
        target->retain();
        element = created.get();
        m_elements.push_back(std::move(created));
    }
    action->retain();
    element->actions.push_back(action);
    // Started last, when the action is already retained and in its slot, so a callback from here
    // finds it registered.
    action->startWithTarget(target);
}

void ActionManager::removeActionAt(Element& element, std::size_t index)
{
    Action* action = element.actions[index];
    if (!action)
        return;
    // Emptied before stop() and release(), so a nested call that reaches this slot finds null and
    // cannot release the action twice.
    element.actions[index] = nullptr;
    m_needsCompact = true;
    if (action->getTarget())
        action->stop();
    action->release();
    bool empty = std::all_of(element.actions.begin(), element.actions.end(), [](Action* a) { return !a; });
    if (empty && !element.removed) {
        element.removed = true;
        // Released last: it may delete the target, whose destructor calls back in here.
        Node* target = element.target;
        element.target = nullptr;
        target->release();
    }
}

void ActionManager::removeAllActions()
{
    BusyScope busy(*this);
    // Walks by index because callbacks may append elements, which would invalidate iterators.
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        Element* element = m_elements[i].get();
        if (element->removed)
            continue;
        removeAllActionsFromTarget(element->target);
    }
    m_pausedTargets.clear();
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    BusyScope busy(*this);
    // The set holds plain pointers without a reference, so the entry goes even when the node has
    // no element.
    m_pausedTargets.erase(target);
    Element* element = findElement(target);
    if (!element)
        return;
    // Keep the target alive until its element is gone.
    target->retain();
    // The size is read again each time, so actions that a stop() adds to this element are removed
    // too.
    for (std::size_t i = 0; i < element->actions.size() && !element->removed; ++i)
        removeActionAt(*element, i);
    target->release();
}

void ActionManager::removeAction(Action* action)
{
    BusyScope busy(*this);
    if (!action)
        return;
    for (std::size_t e = 0; e < m_elements.size(); ++e) {
        Element* element = m_elements[e].get();
        if (element->removed)
            continue;
        auto it = std::find(element->actions.begin(), element->actions.end(), action);
        if (it != element->actions.end()) {
            removeActionAt(*element, static_cast<std::size_t>(it - element->actions.begin()));
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    BusyScope busy(*this);
    Element* element = findElement(target);
    if (!element)
        return;
    for (std::size_t i = 0; i < element->actions.size(); ++i) {
        Action* action = element->actions[i];
        if (action && action->getTag() == tag) {
            removeActionAt(*element, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target)
{
    BusyScope busy(*this);
    Element* element = findElement(target);
    if (!element)
        return;
    // Held through the loop, since removing the last action gives up the manager's own reference
    // to the target.
    target->retain();
    for (std::size_t i = 0; i < element->actions.size() && !element->removed; ++i) {
        Action* action = element->actions[i];
        if (action && action->getTag() == tag)
            removeActionAt(*element, i);
    }
    target->release();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    const Element* element = findElement(target);
    if (!element)
        return nullptr;
    for (Action* action : element->actions)
        if (action && action->getTag() == tag)
            return action;
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
    const Element* element = findElement(target);
    if (!element)
        return 0;
    return static_cast<std::size_t>(
        std::count_if(element->actions.begin(), element->actions.end(), [](Action* a) { return a != nullptr; }));
}

void ActionManager::pauseTarget(Node* target)
{
    if (!target)
        return;
    // Remembered even without an element, for addAction() to consult later.
    m_pausedTargets.insert(target);
    if (Element* element = findElement(target))
        element->paused = true;
}

void ActionManager::resumeTarget(Node* target)
{
    m_pausedTargets.erase(target);
    if (Element* element = findElement(target))
        element->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const
{
    return m_pausedTargets.count(target) != 0;
}

void ActionManager::update(float dt)
{
    // An action that calls update() from its step must not step the others a second time in the
    // same frame.
    if (m_updating)
        return;
    BusyScope busy(*this);
    m_updating = true;
    // Elements and actions added during the pass start stepping next frame.
    std::size_t elementCount = m_elements.size();
    for (std::size_t e = 0; e < elementCount; ++e) {
        Element* element = m_elements[e].get();
        if (element->removed || element->paused)
            continue;
        Node* target = element->target;
        target->retain(); // an action may remove the target from everything
        // New actions go to the end and slots never shift during the pass, so this count marks off
        // the ones that were there at the start.
        std::size_t actionCount = element->actions.size();
        for (std::size_t i = 0; i < actionCount && !element->removed && !element->paused; ++i) {
            Action* action = element->actions[i];
            if (!action)
                continue;
            // A step may remove its own action; this reference keeps the object alive until step()
            // returns.
            action->retain();
            action->step(dt);
            // Still in its slot: nobody removed it during its step.
            if (!element->removed && element->actions[i] == action && action->isDone())
                removeActionAt(*element, i);
            action->release();
        }
        target->release();
    }
    m_updating = false;
}

void ActionManager::compact()
{
    if (!m_needsCompact)
        return;
    m_needsCompact = false;
    // Erasing here runs no node or action code: removeActionAt() has already given up the
    // references, so only empty slots and marked elements are left to free.
    for (auto& element : m_elements)
        std::erase(element->actions, nullptr);
    std::erase_if(m_elements, [](const std::unique_ptr<Element>& e) { return e->removed; });
}

} // namespace engine
