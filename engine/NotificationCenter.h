// Named notifications delivered to observers, synchronously, in the order the
// observers were added. Observers may add or remove observers (themselves
// included) from inside a callback: a removed observer gets nothing more, an
// added one first hears the next post. Targets and objects are not retained.
// Main thread only.
#pragma once

#include "engine/Ref.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Called with the object given to postNotification.
using NotificationCallback = std::function<void(Ref* object)>;

class NotificationCenter : public Ref
{
public:
    NotificationCenter() = default;

    // The shared centre.
    static NotificationCenter* getInstance();
    static void destroyInstance();

    // Observes `name` for `target`. With `object` set only posts of that same
    // object are delivered. A second observer for the same target and name is ignored.
    void addObserver(void* target, const std::string& name, NotificationCallback callback, Ref* object = nullptr);
    template <typename T>
    void addObserver(T* target, void (T::*method)(Ref*), const std::string& name, Ref* object = nullptr)
    {
        addObserver(
            target, name, [target, method](Ref* posted) { (target->*method)(posted); }, object);
    }
    void removeObserver(void* target, const std::string& name);
    // Removes every observer of `target`; returns how many there were.
    int removeAllObservers(void* target);
    bool hasObserver(void* target, const std::string& name) const;

    void postNotification(const std::string& name, Ref* object = nullptr);

protected:
    ~NotificationCenter() override;

private:
    struct Observer
    {
        void* target;
        std::string name;
        NotificationCallback callback;
        Ref* object;
        bool removed = false;
    };

    std::vector<std::shared_ptr<Observer>> m_observers;
};

} // namespace engine
