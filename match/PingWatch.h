// The connection check of an online match: a ping every INTERVAL_S, the
// round trip of its answer as a five-step level (4 best ... 0 worst), and the
// point where too many pings went unanswered. Pure bookkeeping on times the
// caller gives (application clock, ms); sending and showing are the caller's.
#pragma once

#include <cstdint>

class PingWatch
{
public:
    static constexpr float INTERVAL_S = 5.0f;
    // The tick after this many unanswered pings gives up instead of sending.
    static constexpr int MAX_UNANSWERED = 4;
    static constexpr int BEST_LEVEL = 4;

    enum class Tick
    {
        SEND,    // send a ping now
        GIVE_UP, // the peer has gone quiet: stop ticking and ask the player
    };

    // Level for a round trip in ms: up to 500 (or negative, the clock was set) 4,
    // up to 1000 3, up to 3000 2, up to 5000 1, above 0.
    static int levelFor(int64_t roundTripMs);

    // One tick at nowMs. On GIVE_UP the counters start again and the level is 0.
    Tick tick(int64_t nowMs);
    // A "pingack" arrived at nowMs. False, with nothing changed, when no ping
    // is waiting for its answer (a repeated or unasked-for answer).
    bool answer(int64_t nowMs);

    int level() const { return m_level; }
    // Over the watch's life: pings sent, pings answered, the slowest answer (ms).
    int sentCount() const { return m_sent; }
    int answeredCount() const { return m_answeredCount; }
    int64_t slowestMs() const { return m_slowestMs; }
    int unanswered() const { return m_unanswered; }
    bool answered() const { return m_answered; }
    int64_t sendTimeMs() const { return m_sendTimeMs; }

private:
    int m_level = BEST_LEVEL;
    int m_unanswered = 0;
    bool m_answered = true;
    int64_t m_sendTimeMs = 0;
    int m_sent = 0;
    int m_answeredCount = 0;
    int64_t m_slowestMs = 0;
};
