// Delivers the back key. The most recently registered delegate is asked
// first; delivery stops at the first one that handles it. Layers register
// when they enter the stage, so the newest screen or popup is asked first.
// Delegates are not retained; they must unregister before they die. Safe
// against registering and unregistering from inside a handler: a delegate
// removed during delivery is not asked, one added waits for the next key.
// Main thread only.
#pragma once

#include <vector>

namespace engine {

class BackKeyDelegate;

class BackKeyDispatcher
{
public:
    // Registering a delegate again moves it to the front.
    void addDelegate(BackKeyDelegate* delegate);
    void removeDelegate(BackKeyDelegate* delegate);
    void removeAllDelegates();
    bool hasDelegate(const BackKeyDelegate* delegate) const;

    // Returns true when some delegate handled the key.
    bool dispatchBackKey();

private:
    std::vector<BackKeyDelegate*> m_delegates; // oldest first
};

} // namespace engine
