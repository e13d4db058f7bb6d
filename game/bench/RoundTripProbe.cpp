/*
 * Signs two players in to the game service and times a numbered message that B sends back to A.
 * The caller's thread runs connect() and measure(), which send commands and then wait on
 * m_changed; the services report through onEvent(), which sets the flags and m_returned under
 * m_mutex and wakes them. connect() has to succeed before measure(), which uses A's service and
 * needs B paired to answer.
 */
#include "RoundTripProbe.h"

#include "host/MqttGameService.h"

#include <json/json.h>

#include <filesystem>
#include <utility>

struct RoundTripProbe::Side
{
    std::unique_ptr<host::MqttGameService> service;
    bool signedIn = false;
    bool paired = false;
    bool echoes = false; // B sends every message back
};

namespace {

Json::Value parse(const std::string& text)
{
    Json::Value value;
    Json::Reader().parse(text, value);
    return value;
}

void send(host::MqttGameService& service, unsigned number)
{
    Json::Value command(Json::objectValue);
    command["command"] = "sendmessage";
    command["ret_msg"] = "{\"command\":\"probe\",\"n\":" + std::to_string(number) + "}";
    service.vxPlayGameMessage(Json::FastWriter().write(command));
}

} // namespace

RoundTripProbe::RoundTripProbe(std::string address, std::string folder)
    : m_address(std::move(address)), m_folder(std::move(folder))
{
}

RoundTripProbe::~RoundTripProbe()
{
    // The services' threads call back into this object: they go first.
    m_a.reset();
    m_b.reset();
}

void RoundTripProbe::onEvent(Side& side, const std::string& text)
{
    const Json::Value event = parse(text);
    const std::string command = event["command"].asString();
    std::unique_lock<std::mutex> lock(m_mutex);
    if (command == "googlelogin" && event["ret_code"].asString() == "0") {
        side.signedIn = true;
    } else if (command == "onsetdata" && event["ret_msg"].asString().find("\"setopp\"") != std::string::npos) {
        side.paired = true;
    } else if (command == "onmessage") {
        const Json::Value message = parse(event["ret_msg"].asString());
        // `n` is what marks a bounce; a peer message without an unsigned one is dropped.
        if (!message["n"].isUInt())
            return;
        const unsigned number = message["n"].asUInt();
        if (side.echoes) {
            // The mutex is not held across the call into the service, and nothing was changed that
            // a waiter needs to hear about.
            lock.unlock();
            send(*side.service, number);
            return;
        }
        m_returned = number;
    } else {
        return;
    }
    m_changed.notify_all();
}

// Reads both sides, so it may only be called once connect() has made both.
bool RoundTripProbe::waitFor(bool Side::*flag, int seconds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(seconds), [&] { return (*m_a).*flag && (*m_b).*flag; });
}

bool RoundTripProbe::connect(int seconds)
{
    for (auto* side : {&m_a, &m_b}) {
        *side = std::make_unique<Side>();
        Side* self = side->get();
        self->echoes = side == &m_b;
        host::MqttServiceSettings settings;
        settings.address = m_address;
        settings.dataDir = m_folder + (self->echoes ? "/probe-b" : "/probe-a");
        std::filesystem::create_directories(settings.dataDir);
        settings.signInTimeoutMs = seconds * 1000;
        settings.notice = [](const std::string&) {};
        settings.eventSink = [this, self](const std::string& text) { onEvent(*self, text); };
        self->service = std::make_unique<host::MqttGameService>(settings);
        self->service->vxPlayGameMessage("{\"command\":\"googlelogin\"}");
    }
    // Neither side asks for a match until both are signed in. Each wait gets the full `seconds`:
    // with 10, connect() can block for about 20.
    if (!waitFor(&Side::signedIn, seconds))
        return false;
    for (auto* side : {m_a.get(), m_b.get()})
        side->service->vxPlayGameMessage("{\"command\":\"startmatch\"}");
    return waitFor(&Side::paired, seconds);
}

double RoundTripProbe::measure(int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    unsigned number = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Counting from 1 keeps the first bounce apart from the initial m_returned of 0. If bounce
        // 3 times out and returns during bounce 4, 3 == 4 fails and the wait goes on.
        number = ++m_sent;
    }
    const Clock::time_point sent = Clock::now();
    send(*m_a->service, number);
    // An answer that came before this lock is not lost: wait_for tests the number before it
    // sleeps.
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_returned == number; }))
        return -1.0;
    return std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
}
