#include "engine/NotificationCenter.h"

#include <algorithm>

namespace engine {

namespace {

NotificationCenter* s_instance = nullptr;

} // namespace

NotificationCenter* NotificationCenter::getInstance()
{
    if (!s_instance)
        s_instance = new NotificationCenter();
    return s_instance;
}

void NotificationCenter::destroyInstance()
{
    releaseAndClear(s_instance);
}

NotificationCenter::~NotificationCenter() = default;

void NotificationCenter::addObserver(void* target, const std::string& name, NotificationCallback callback, Ref* object)
{
    if (!callback || hasObserver(target, name))
        return;
    m_observers.push_back(std::make_shared<Observer>(Observer{target, name, std::move(callback), object}));
}

void NotificationCenter::removeObserver(void* target, const std::string& name)
{
    for (auto it = m_observers.begin(); it != m_observers.end(); ++it) {
        if ((*it)->target == target && (*it)->name == name) {
            // A post under way may hold it; the flag stops its delivery there.
            (*it)->removed = true;
            m_observers.erase(it);
            return;
        }
    }
}

int NotificationCenter::removeAllObservers(void* target)
{
    int count = 0;
    for (auto& observer : m_observers) {
        if (observer->target == target) {
            observer->removed = true;
            ++count;
        }
    }
    m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(),
                                     [](const std::shared_ptr<Observer>& o) { return o->removed; }),
                      m_observers.end());
    return count;
}

bool NotificationCenter::hasObserver(void* target, const std::string& name) const
{
    return std::any_of(m_observers.begin(), m_observers.end(),
                       [&](const std::shared_ptr<Observer>& o) { return o->target == target && o->name == name; });
}

void NotificationCenter::postNotification(const std::string& name, Ref* object)
{
    // A copy, so callbacks can change the list; the shared pointers keep
    // removed observers' callbacks alive until this post is done with them.
    std::vector<std::shared_ptr<Observer>> observers = m_observers;
    // Keep the centre itself alive in case a callback destroys the shared instance.
    retain();
    for (const std::shared_ptr<Observer>& observer : observers) {
        if (observer->removed || observer->name != name)
            continue;
        if (observer->object && observer->object != object)
            continue;
        observer->callback(object);
    }
    release();
}

} // namespace engine
