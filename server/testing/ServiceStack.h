// A broker and a game-service daemon of our own on free loopback ports in a
// temporary folder, for one test or benchmark run; both are stopped and the
// folder removed whatever the outcome.
#pragma once

#include <string>
#include <vector>
#include <sys/types.h>

namespace service_test {

class ServiceStack
{
public:
    ServiceStack();
    ~ServiceStack();
    ServiceStack(const ServiceStack&) = delete;
    ServiceStack& operator=(const ServiceStack&) = delete;

    // Both start; false when either did not come up.
    bool start();
    bool startBroker();
    bool startDaemon();
    // SIGTERM (a clean stop) or SIGKILL.
    void stopBroker(bool kill = false);
    void stopDaemon(bool kill = false);

    // Before start: a TLS listener too, with a certificate of a CA of its
    // own for "localhost"; the daemon then connects over TLS.
    bool enableTls();

    std::string address() const { return "mqtt://" + bindAddress + ":" + std::to_string(m_port); }
    std::string tlsAddress() const { return "mqtts://localhost:" + std::to_string(m_tlsPort); }
    std::string caFile() const { return m_folder + "/tls/ca.crt"; }
    int port() const { return m_port; }
    const std::string& folder() const { return m_folder; }
    // A data folder for one game client.
    std::string clientFolder(const std::string& name) const;
    std::string secret() const;
    // The daemon's log so far.
    std::string daemonLog() const;
    pid_t brokerPid() const { return m_broker; }
    pid_t daemonPid() const { return m_daemon; }

    int matchWaitS = 60;
    // Before start: the broker's address (a test's own network namespace may
    // give it one there); the ports stay free loopback ones.
    std::string bindAddress = "127.0.0.1";
    // The daemon's database; empty: SQLite in the folder.
    std::string database;
    // The players' partitions the first daemon serves; empty: all.
    std::string partitions;
    // A second daemon on the same broker and database (instance "2").
    bool startSecondDaemon(const std::string& partitions);

private:
    pid_t m_broker = -1;
    pid_t m_daemon = -1;
    pid_t m_secondDaemon = -1;
    int m_port = 0;
    int m_tlsPort = 0;
    std::string m_folder;
};

// Polls `done` every 10 ms for up to `ms`. Every caller waits for something
// that should happen, so the default is generous: sanitizer builds of the
// broker, daemon and games share a loaded machine with other suites.
template <class Done> bool waitUntil(Done done, int ms = 15000);

// A free TCP port on loopback (bound once, then released).
int freePort();

// Starts `args` (a full path first) with its output appended to `logFile`,
// as `user` when one is named; returns its pid.
pid_t spawn(const std::vector<std::string>& args, const std::string& logFile, const std::string& user = "");

} // namespace service_test

#include <chrono>
#include <thread>

template <class Done> bool service_test::waitUntil(Done done, int ms)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}
