/*
 * Runs per-frame call-backs and keyed interval timers from update. A tick first runs the queued
 * functions, then the update entries by priority, then the timers in the order they were added.
 * Call-backs may add, replace or remove entries: during a tick, removal only sets a flag and
 * additions go to the end, and compact erases and sorts once the loops are over. Paused targets
 * are also kept in a set of their own, so that work scheduled for them later starts paused. A
 * mutex guards only the function queue; everything else belongs to the thread that calls update.
 */
#include "engine/Scheduler.h"

#include <algorithm>

namespace engine {

namespace {
// Sums of float frame times drift; an interval this close counts as reached (seconds).
constexpr float TIME_EPSILON = 1e-5f;
} // namespace

// One keyed timer, alive until compact erases it after `removed` is set. The target serves as an
// identity only: it is compared and never dereferenced here.
struct Scheduler::Timer
{
    void* target = nullptr;
    std::string key;
    SchedulerFunc callback;
    float interval = 0.0f;
    float delay = 0.0f;
    unsigned int repeat = 0; // calls after the first
    unsigned int timesExecuted = 0;
    float elapsed = 0.0f;       // towards the next call
    float sinceLastCall = 0.0f; // passed to the callback
    bool delayDone = false;
    bool paused = false;
    bool removed = false;
    bool fresh = true; // added during the current tick
};

// One per-frame call-back. `arrival` settles the order between equal priorities: the one scheduled
// first runs first.
struct Scheduler::Update
{
    void* target = nullptr;
    int priority = 0;
    uint64_t arrival = 0;
    SchedulerFunc callback;
    bool paused = false;
    bool removed = false;
    bool fresh = true;
};

// Both are defined here because destroying the unique_ptr lists needs the complete Timer and
// Update types.
Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

// Retired entries are skipped, so a key replaced during a tick leads to the new timer although the
// old one is still in the list.
Scheduler::Timer* Scheduler::findTimer(void* target, const std::string& key) const
{
    for (const auto& timer : m_timers)
        if (!timer->removed && timer->target == target && timer->key == key)
            return timer.get();
    return nullptr;
}

Scheduler::Update* Scheduler::findUpdate(void* target) const
{
    for (const auto& entry : m_updates)
        if (!entry->removed && entry->target == target)
            return entry.get();
    return nullptr;
}

void Scheduler::schedule(const SchedulerFunc& callback, void* target, float interval, unsigned int repeat, float delay,
                         bool paused, const std::string& key)
{
    if (!callback || !target)
        return;
    // The old entry may be the one running now: retire it rather than overwrite its callback.
    if (Timer* old = findTimer(target, key)) {
        old->removed = true;
        m_needsCompact = true;
    }
    auto timer = std::make_unique<Timer>();
    timer->target = target;
    timer->key = key;
    timer->callback = callback;
    timer->interval = std::max(0.0f, interval);
    timer->delay = std::max(0.0f, delay);
    // Without a delay the first call waits a full interval; with one it comes as the delay ends.
    // At interval 1, delay 0 gives calls near 1 and 2 seconds, and delay 0.5 gives calls near 0.5
    // and 1.5.
    timer->delayDone = timer->delay <= 0.0f;
    timer->repeat = repeat;
    timer->paused = paused || isTargetPaused(target);
    // A timer added by a call-back sits out the current tick, since dt covers time before it
    // existed.
    timer->fresh = m_updating;
    m_timers.push_back(std::move(timer));
    // Outside a tick no loop holds a pointer to an entry, so a retired timer can be freed at once.
    if (!m_updating)
        compact();
}

void Scheduler::schedule(const SchedulerFunc& callback, void* target, float interval, bool paused,
                         const std::string& key)
{
    schedule(callback, target, interval, REPEAT_FOREVER, 0.0f, paused, key);
}

void Scheduler::scheduleOnce(const SchedulerFunc& callback, void* target, float delay, bool paused,
                             const std::string& key)
{
    // With no repeats the first call is also the last; a zero delay puts it in the next tick that
    // handles the timer.
    schedule(callback, target, 0.0f, 0, delay, paused, key);
}

void Scheduler::unschedule(const std::string& key, void* target)
{
    if (Timer* timer = findTimer(target, key)) {
        timer->removed = true;
        m_needsCompact = true;
        if (!m_updating)
            compact();
    }
}

bool Scheduler::isScheduled(const std::string& key, void* target) const
{
    return findTimer(target, key) != nullptr;
}

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, const SchedulerFunc& callback)
{
    if (!callback || !target)
        return;
    if (Update* old = findUpdate(target)) {
        old->removed = true;
        m_needsCompact = true;
    }
    auto entry = std::make_unique<Update>();
    entry->target = target;
    entry->priority = priority;
    // Scheduling a target again gives it a new number, so it moves behind the others of its
    // priority.
    entry->arrival = m_arrival++;
    entry->callback = callback;
    entry->paused = paused || isTargetPaused(target);
    entry->fresh = m_updating;
    // Keep the list sorted: after every entry of the same or lower priority.
    auto at = std::upper_bound(m_updates.begin(), m_updates.end(), priority,
                               [](int p, const std::unique_ptr<Update>& e) { return p < e->priority; });
    if (m_updating) {
        // Inserting would shift the entries under iteration; append and sort after the tick.
        m_updates.push_back(std::move(entry));
        m_needsCompact = true;
    } else {
        m_updates.insert(at, std::move(entry));
        compact();
    }
}

void Scheduler::unscheduleUpdate(void* target)
{
    if (Update* entry = findUpdate(target)) {
        entry->removed = true;
        m_needsCompact = true;
        if (!m_updating)
            compact();
    }
}

bool Scheduler::isUpdateScheduled(void* target) const
{
    return findUpdate(target) != nullptr;
}

// The flags count at once: the loops in update skip these entries, so a target removed in mid-tick
// gets no further calls.
void Scheduler::unscheduleAllForTarget(void* target)
{
    for (auto& timer : m_timers)
        if (timer->target == target)
            timer->removed = true;
    for (auto& entry : m_updates)
        if (entry->target == target)
            entry->removed = true;
    // A later object at the same address must not inherit the paused state.
    m_pausedTargets.erase(target);
    m_needsCompact = true;
    if (!m_updating)
        compact();
}

// Functions queued through runOnMainThread are not touched and still run at the next tick.
void Scheduler::unscheduleAll()
{
    for (auto& timer : m_timers)
        timer->removed = true;
    for (auto& entry : m_updates)
        entry->removed = true;
    m_pausedTargets.clear();
    m_needsCompact = true;
    if (!m_updating)
        compact();
}

void Scheduler::pauseTarget(void* target)
{
    if (!target)
        return;
    m_pausedTargets.insert(target);
    for (auto& timer : m_timers)
        if (timer->target == target)
            timer->paused = true;
    for (auto& entry : m_updates)
        if (entry->target == target)
            entry->paused = true;
}

// Clears the flag on all of the target's entries, including those that were scheduled with
// `paused` set.
void Scheduler::resumeTarget(void* target)
{
    m_pausedTargets.erase(target);
    for (auto& timer : m_timers)
        if (timer->target == target)
            timer->paused = false;
    for (auto& entry : m_updates)
        if (entry->target == target)
            entry->paused = false;
}

bool Scheduler::isTargetPaused(void* target) const
{
    return m_pausedTargets.count(target) != 0;
}

void Scheduler::runOnMainThread(std::function<void()> function)
{
    if (!function)
        return;
    std::lock_guard<std::mutex> lock(m_functionsMutex);
    m_functions.push_back(std::move(function));
}

void Scheduler::runPendingFunctions()
{
    std::vector<std::function<void()>> pending;
    {
        std::lock_guard<std::mutex> lock(m_functionsMutex);
        // Swapping under the lock and calling outside it lets a function queue another one without
        // deadlock. What it queues waits for the next tick, so this loop cannot be kept going by
        // its own functions.
        pending.swap(m_functions);
    }
    for (auto& function : pending)
        function();
}

void Scheduler::update(float dt)
{
    if (m_updating)
        return; // re-entered from a callback; the outer tick carries on
    // Runs before m_updating is set, so entries scheduled by these functions are inserted directly
    // and take part in this tick.
    runPendingFunctions();

    m_updating = true;
    // Entries still marked from the previous tick become eligible now; those added from here on
    // are marked again.
    for (auto& entry : m_updates)
        entry->fresh = false;
    for (auto& timer : m_timers)
        timer->fresh = false;

    // Index loops: callbacks may append entries, which may move the vectors' storage.
    for (std::size_t i = 0; i < m_updates.size(); ++i) {
        Update* entry = m_updates[i].get();
        if (entry->removed || entry->paused || entry->fresh)
            continue;
        SchedulerFunc callback = entry->callback; // the entry may be retired by its own call
        callback(dt);
    }

    for (std::size_t i = 0; i < m_timers.size(); ++i) {
        Timer* timer = m_timers[i].get();
        if (timer->removed || timer->paused || timer->fresh)
            continue;
        // Paused timers never get here, so the time spent paused counts neither towards the next
        // call nor in the value passed to the callback.
        timer->elapsed += dt;
        timer->sinceLastCall += dt;
        if (!timer->delayDone) {
            if (timer->elapsed < timer->delay - TIME_EPSILON)
                continue;
            timer->delayDone = true;
            // The overshoot counts towards the first interval: a delay of 0.5 reached at 0.52
            // leaves 0.02.
            timer->elapsed -= timer->delay;
        } else if (timer->elapsed < timer->interval - TIME_EPSILON) {
            continue;
        } else {
            // Keeping the remainder stops late frames from adding up: at interval 0.1, an elapsed
            // 0.12 leaves 0.02. An elapsed 0.35 leaves 0.25, more than an interval, and is reset
            // to 0 below, as is the tiny negative rest of a call let through early by the epsilon.
            timer->elapsed -= timer->interval;
        }
        // One call per frame: a long frame does not replay missed intervals.
        if (timer->interval <= 0.0f || timer->elapsed >= timer->interval || timer->elapsed < 0.0f)
            timer->elapsed = 0.0f;
        // The callback gets the real time since its last call, including skipped intervals and, on
        // the first call, the delay.
        float callDt = timer->sinceLastCall;
        timer->sinceLastCall = 0.0f;
        // timesExecuted still excludes the call about to be made: with repeat = 2 it is 0, 1, then
        // 2, so the third call is the last.
        bool last = timer->repeat != REPEAT_FOREVER && timer->timesExecuted >= timer->repeat;
        ++timer->timesExecuted;
        if (last) {
            // Retired before the call, so that inside its last callback the key already counts as
            // free and can be scheduled again.
            timer->removed = true;
            m_needsCompact = true;
        }
        SchedulerFunc callback = timer->callback;
        callback(callDt);
        // m_timers may have grown; `timer` itself stays valid (unique_ptr storage, freed after the tick).
    }
    m_updating = false;
    // Must wait until both loops are done, since it frees entries they point to and reorders
    // m_updates.
    compact();
}

void Scheduler::compact()
{
    if (!m_needsCompact)
        return;
    m_needsCompact = false;
    std::erase_if(m_timers, [](const std::unique_ptr<Timer>& t) { return t->removed; });
    std::erase_if(m_updates, [](const std::unique_ptr<Update>& e) { return e->removed; });
    // Puts entries appended during the tick into their place: lower priority values first, then by
    // arrival. The upper_bound insertion in scheduleUpdate relies on this order.
    std::stable_sort(m_updates.begin(), m_updates.end(),
                     [](const std::unique_ptr<Update>& l, const std::unique_ptr<Update>& r) {
                         if (l->priority != r->priority)
                             return l->priority < r->priority;
                         return l->arrival < r->arrival;
                     });
}

} // namespace engine
