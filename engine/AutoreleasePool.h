// The pool of pending releases, drained by the director at the end of every frame.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Ref;

class AutoreleasePool
{
public:
    static AutoreleasePool* getInstance();

    // Queues one release of `object`.
    void addObject(Ref* object);
    // Releases every queued object once, in the order they were queued.
    // Objects autoreleased while draining are kept for the next drain.
    void drain();
    // Number of releases waiting.
    std::size_t size() const { return m_objects.size(); }
    // True when `object` has a release waiting.
    bool contains(const Ref* object) const;

private:
    std::vector<Ref*> m_objects;
};

} // namespace engine
