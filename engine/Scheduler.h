// Time-driven callbacks: per-frame updates ordered by priority, interval
// callbacks with a repeat count and an initial delay, one-shot callbacks.
//
// Entries are keyed by (target, key). The target is any address that
// identifies the owner (usually a Node); it is not retained. Callbacks may
// schedule and unschedule anything, themselves and their target included:
// removed entries are skipped at once and freed after the tick, entries added
// during a tick first run on the next tick. Main thread only, except
// runOnMainThread.
#pragma once

#include "engine/Ref.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace engine {

// Called with the seconds since the previous call.
using SchedulerFunc = std::function<void(float)>;

class Scheduler : public Ref
{
public:
    // Repeat count meaning "until unscheduled".
    static constexpr unsigned int REPEAT_FOREVER = UINT_MAX - 1;
    // Priority of the engine's own per-frame work (the action manager); runs first.
    static constexpr int PRIORITY_SYSTEM = INT_MIN;

    Scheduler();
    ~Scheduler() override;

    // Advances every entry by `dt` seconds; called once per frame by the director.
    void update(float dt);

    // Calls `callback` every `interval` seconds (0: every frame) after `delay`
    // seconds, `repeat` + 1 times in all (REPEAT_FOREVER: until unscheduled).
    // Scheduling an existing (target, key) again replaces it.
    void schedule(const SchedulerFunc& callback, void* target, float interval, unsigned int repeat, float delay,
                  bool paused, const std::string& key);
    // Calls `callback` every `interval` seconds until unscheduled.
    void schedule(const SchedulerFunc& callback, void* target, float interval, bool paused, const std::string& key);
    // Calls `callback` once, `delay` seconds from now.
    void scheduleOnce(const SchedulerFunc& callback, void* target, float delay, bool paused, const std::string& key);
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, void* target) const;

    // Calls `callback` every frame; lower priority runs first, equal priorities
    // in the order they were scheduled. One per-frame update per target.
    void scheduleUpdate(void* target, int priority, bool paused, const SchedulerFunc& callback);
    void unscheduleUpdate(void* target);
    bool isUpdateScheduled(void* target) const;

    // Removes every entry of `target` (updates included) and forgets its paused state.
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();

    // A paused target's entries do not run and do not advance. Entries scheduled
    // for a paused target start paused.
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Queues `function` to run on the main thread at the start of the next
    // update. Safe from any thread.
    void runOnMainThread(std::function<void()> function);

private:
    struct Timer;
    struct Update;

    void runPendingFunctions();
    void compact();
    Timer* findTimer(void* target, const std::string& key) const;
    Update* findUpdate(void* target) const;

    std::vector<std::unique_ptr<Update>> m_updates; // sorted by priority, then arrival
    std::vector<std::unique_ptr<Timer>> m_timers;   // in scheduling order
    std::unordered_set<void*> m_pausedTargets;
    bool m_updating = false;
    bool m_needsCompact = false;
    uint64_t m_arrival = 0;

    std::mutex m_functionsMutex;
    std::vector<std::function<void()>> m_functions;
};

} // namespace engine
