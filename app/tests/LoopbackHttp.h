// Test helpers for HTTP on loopback: a cpp-httplib server (plain, or TLS with
// a certificate and key) on a free port of 127.0.0.1, running on its own
// thread until the object goes, and a pump that delivers the engine client's
// completions.
#pragma once

#include "engine/HttpClient.h"

// Without the compression classes: zlib.h's macros (Z_OK ...) clash with our names.
#undef CPPHTTPLIB_ZLIB_SUPPORT
#undef CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

class LoopbackHttp
{
public:
    LoopbackHttp() : m_server(std::make_unique<httplib::Server>()) {}
    LoopbackHttp(const std::string& certFile, const std::string& keyFile)
        : m_server(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str())), m_tls(true)
    {
    }
    ~LoopbackHttp() { stop(); }

    // Add the handlers here, then start().
    httplib::Server& server() { return *m_server; }

    // False when no port could be bound.
    bool start()
    {
        m_port = m_server->bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            return false;
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        // A stop() before the loop runs would be lost.
        for (int i = 0; i < 1000 && !m_server->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return m_server->is_running();
    }

    void stop()
    {
        if (m_thread.joinable()) {
            m_server->stop();
            m_thread.join();
        }
    }

    int port() const { return m_port; }
    std::string url(const std::string& path = "") const
    {
        return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    std::unique_ptr<httplib::Server> m_server;
    bool m_tls = false;
    int m_port = 0;
    std::thread m_thread;
};

// Delivers completions until nothing is pending or `seconds` have passed;
// true when nothing is pending.
inline bool pumpHttp(double seconds = 10.0)
{
    engine::HttpClient* client = engine::HttpClient::getInstance();
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (client->getPendingCount() > 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        client->dispatchResponses();
    }
    return client->getPendingCount() == 0;
}
