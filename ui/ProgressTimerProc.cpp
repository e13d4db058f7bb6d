/*
 * Moves integer values from a start to an end over time and reports changes through callbacks. The
 * scheduler calls step, which advances the unfinished records in m_timers and calls their progress
 * or completion callback. Finished records are only marked during that pass and freed after it.
 * The driver runs from create until destroy.
 */
#include "ui/ProgressTimerProc.h"

#include "engine/Director.h"
#include "engine/Scheduler.h"

#include <algorithm>

namespace {

constexpr const char* STEP_KEY = "ProgressTimerProc::step";
constexpr float MIN_DURATION = 1.1920929e-7f;

} // namespace

ProgressTimerProc* ProgressTimerProc::create()
{
    // The scheduled lambda holds a bare pointer, so the driver must be unscheduled before it is
    // freed; destroy and the destructor both do that.
    ProgressTimerProc* proc = new ProgressTimerProc();
    // The creation reference is the self-reference that destroy drops.
    engine::Director::getInstance()->getScheduler()->schedule([proc](float dt) { proc->step(dt); }, proc, 1.0f / 60.0f,
                                                              false, STEP_KEY);
    return proc;
}

ProgressTimerProc::~ProgressTimerProc()
{
    if (engine::Director* director = engine::Director::getInstanceIfExists())
        director->getScheduler()->unscheduleAllForTarget(this);
    for (_ProgressTimerProcData* data : m_timers)
        delete data;
}

void ProgressTimerProc::addProgressTimer(float duration, int64_t from, int64_t to, engine::Node* node,
                                         engine::Ref* completionTarget, SEL_ProgressFunc completionCallback,
                                         engine::Ref* progressTarget, SEL_ProgressFunc progressCallback)
{
    auto* data = new _ProgressTimerProcData();
    // step divides by the duration, so zero becomes a tiny value that the first step of ordinary
    // length already exceeds.
    data->duration = duration == 0.0f ? MIN_DURATION : duration;
    data->from = from;
    data->to = to;
    data->current = from;
    data->ascending = from < to;
    data->node = node;
    data->completionTarget = completionTarget;
    data->completionCallback = completionCallback;
    data->progressTarget = progressTarget;
    data->progressCallback = progressCallback;
    m_timers.push_back(data);
}

void ProgressTimerProc::complete(_ProgressTimerProcData* data)
{
    // Set before the call so that the callback reads the end value. The callback must not keep the
    // record, which step deletes after its loop.
    data->current = data->to;
    data->finished = true;
    if (data->completionTarget && data->completionCallback)
        (data->completionTarget->*data->completionCallback)(data->node, data);
}

void ProgressTimerProc::step(float dt)
{
    if (m_timers.empty() || paused)
        return;
    // Callbacks may add timers; those first run on the next step.
    std::size_t count = m_timers.size();
    for (std::size_t i = 0; i < count; ++i) {
        _ProgressTimerProcData* data = m_timers[i];
        if (data->finished)
            continue;
        data->elapsed += dt;
        if (data->elapsed >= data->duration) {
            complete(data);
            continue;
        }
        // From 100 to 0 over 2 s, at 0.5 s: -100 / 2 * 0.5 = -25, so the value is 75. The cast
        // drops the fraction, and a step that yields the same whole number calls nothing.
        double progress = static_cast<double>(data->to - data->from) / data->duration * data->elapsed;
        int64_t value = data->from + static_cast<int64_t>(progress);
        if (value == data->current)
            continue;
        data->current = value;
        bool before = data->ascending ? value < data->to : value > data->to;
        if (!before) {
            complete(data);
            continue;
        }
        if (data->progressTarget && data->progressCallback)
            (data->progressTarget->*data->progressCallback)(data->node, data);
    }
    // Partitioning keeps the finished pointers intact in the tail, where they can still be
    // deleted.
    auto done = std::stable_partition(m_timers.begin(), m_timers.end(),
                                      [](const _ProgressTimerProcData* data) { return !data->finished; });
    for (auto it = done; it != m_timers.end(); ++it)
        delete *it;
    m_timers.erase(done, m_timers.end());
}

void ProgressTimerProc::destroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    paused = true;
    if (engine::Director* director = engine::Director::getInstanceIfExists())
        director->getScheduler()->unscheduleAllForTarget(this);
    release();
}
