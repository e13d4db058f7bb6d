/*
 * Offers each back key press to the registered delegates until one returns true. The list holds a
 * delegate at most once, and its order alone decides who is asked first.
 */
#include "engine/BackKeyDispatcher.h"

#include "engine/BackKeyDelegate.h"

#include <algorithm>

namespace engine {

void BackKeyDispatcher::addDelegate(BackKeyDelegate* delegate)
{
    if (!delegate)
        return;
    // With A, B registered, adding A again gives B, A, so A is asked first.
    std::erase(m_delegates, delegate);
    m_delegates.push_back(delegate);
}

void BackKeyDispatcher::removeDelegate(BackKeyDelegate* delegate)
{
    std::erase(m_delegates, delegate);
}

void BackKeyDispatcher::removeAllDelegates()
{
    m_delegates.clear();
}

bool BackKeyDispatcher::hasDelegate(const BackKeyDelegate* delegate) const
{
    return std::find(m_delegates.begin(), m_delegates.end(), delegate) != m_delegates.end();
}

bool BackKeyDispatcher::dispatchBackKey()
{
    // Newest first, from a snapshot; skip delegates removed by an earlier handler.
    std::vector<BackKeyDelegate*> snapshot(m_delegates.rbegin(), m_delegates.rend());
    for (BackKeyDelegate* delegate : snapshot) {
        // Compares addresses only, so a delegate destroyed after unregistering is not
        // dereferenced.
        if (!hasDelegate(delegate))
            continue;
        if (delegate->onBackKey())
            return true;
    }
    return false;
}

} // namespace engine
