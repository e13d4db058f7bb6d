#pragma once

#include "engine/Ref.h"

#include <cstdint>
#include <vector>

namespace engine {
class Node;
}

struct _ProgressTimerProcData;

// Called with the timer's node and record.
typedef void (engine::Ref::*SEL_ProgressFunc)(engine::Node* node, _ProgressTimerProcData* data);
#define progress_selector(_SELECTOR) static_cast<SEL_ProgressFunc>(&_SELECTOR)

// One running progress timer: a value moving from `from` to `to` over `duration` seconds.
struct _ProgressTimerProcData
{
    float elapsed = 0.0f;  // s
    float duration = 0.0f; // s; never 0
    int64_t from = 0;
    int64_t to = 0;
    int64_t current = 0;
    bool finished = false;
    bool ascending = false;       // from < to
    engine::Node* node = nullptr; // not owned
    engine::Ref* completionTarget = nullptr;
    SEL_ProgressFunc completionCallback = nullptr;
    engine::Ref* progressTarget = nullptr;
    SEL_ProgressFunc progressCallback = nullptr;
};

// Drives progress timers every 1/60 s through the engine's scheduler. Keeps
// itself alive from create until destroy. Main thread only.
class ProgressTimerProc : public engine::Ref
{
public:
    static ProgressTimerProc* create();

    void addProgressTimer(float duration, int64_t from, int64_t to, engine::Node* node, engine::Ref* completionTarget,
                          SEL_ProgressFunc completionCallback, engine::Ref* progressTarget,
                          SEL_ProgressFunc progressCallback);
    // Advances every timer by dt seconds; completed timers are removed.
    void step(float dt);
    // Stops the driver and drops its self-reference.
    void destroy();

    bool paused = false;
    std::size_t getTimerCount() const { return m_timers.size(); }

private:
    ProgressTimerProc() = default;
    ~ProgressTimerProc() override;

    void complete(_ProgressTimerProcData* data);

    std::vector<_ProgressTimerProcData*> m_timers; // owned
    bool m_destroyed = false;
};
