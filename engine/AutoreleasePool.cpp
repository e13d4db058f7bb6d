#include "engine/AutoreleasePool.h"

#include "engine/Ref.h"

#include <algorithm>

namespace engine {

AutoreleasePool* AutoreleasePool::getInstance()
{
    static AutoreleasePool pool;
    return &pool;
}

void AutoreleasePool::addObject(Ref* object)
{
    m_objects.push_back(object);
}

void AutoreleasePool::drain()
{
    // A release may run destructors that autorelease again; those wait for the next frame.
    std::vector<Ref*> pending;
    pending.swap(m_objects);
    for (Ref* object : pending)
        object->release();
}

bool AutoreleasePool::contains(const Ref* object) const
{
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

} // namespace engine
