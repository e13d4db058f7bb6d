// Two players of the game's own online service in a room of their own on a
// broker and daemon, bouncing one peer message A -> B -> A on request: the
// network round trip a game sees, measured beside the games under the same
// load.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace host {
class MqttGameService;
}

class RoundTripProbe
{
public:
    // `folder`: the players' data folders are made under it.
    RoundTripProbe(std::string address, std::string folder);
    ~RoundTripProbe();
    RoundTripProbe(const RoundTripProbe&) = delete;
    RoundTripProbe& operator=(const RoundTripProbe&) = delete;

    // Both sign in and are paired by the quick match; false after `seconds`.
    // Start it before anyone else waits for a match, or it may pair with them.
    bool connect(int seconds);
    // One round trip, ms; a negative value when nothing came back within `timeoutMs`.
    double measure(int timeoutMs);

private:
    struct Side;
    void onEvent(Side& side, const std::string& text);
    bool waitFor(bool Side::*flag, int seconds);

    std::string m_address;
    std::string m_folder;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::unique_ptr<Side> m_a;
    std::unique_ptr<Side> m_b;
    unsigned m_sent = 0;     // numbers of the bounces, guarded by m_mutex
    unsigned m_returned = 0; // the last number back at A
};
