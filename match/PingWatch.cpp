/*
 * Turns the caller's ping ticks and answers into a level and a give-up signal. A tick stamps the
 * send time, and an answer is measured from the latest stamp and ends the run of silence.
 */
#include "match/PingWatch.h"

#include <algorithm>

int PingWatch::levelFor(int64_t roundTripMs)
{
    if (roundTripMs <= 500)
        return 4;
    if (roundTripMs <= 1000)
        return 3;
    if (roundTripMs <= 3000)
        return 2;
    if (roundTripMs <= 5000)
        return 1;
    return 0;
}

PingWatch::Tick PingWatch::tick(int64_t nowMs)
{
    if (!m_answered && m_unanswered >= MAX_UNANSWERED) {
        // Marked as answered so that a late answer is refused until the next ping.
        m_answered = true;
        m_level = 0;
        m_unanswered = 0;
        return Tick::GIVE_UP;
    }
    m_answered = false;
    m_unanswered += 1;
    m_sendTimeMs = nowMs;
    ++m_sent;
    return Tick::SEND;
}

bool PingWatch::answer(int64_t nowMs)
{
    if (m_answered)
        return false;
    m_answered = true;
    m_unanswered = 0;
    const int64_t roundTripMs = nowMs - m_sendTimeMs;
    m_level = levelFor(roundTripMs);
    ++m_answeredCount;
    m_slowestMs = std::max(m_slowestMs, roundTripMs);
    return true;
}
