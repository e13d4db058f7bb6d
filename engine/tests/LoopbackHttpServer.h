// A tiny HTTP/1.1 server on 127.0.0.1 for the client's tests. It answers each
// connection once and closes it:
//   /silent          accepts and never answers (held open until stop)
//   /status/N        status N, body "status N"
//   anything else    200, body "echo:" + request body (GET: "echo:" + path)
// Every request is recorded. Serves at most a fixed number of connections.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine::test {

class LoopbackHttpServer
{
public:
    struct Request
    {
        std::string method;
        std::string path;
        std::map<std::string, std::string> headers; // names in lower case
        std::string body;
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();

    int port() const { return m_port; }
    std::string url(const std::string& path) const;
    std::vector<Request> requests() const;
    // Closes the listening socket and every held connection; joins the thread.
    void stop();

private:
    void run();
    void serve(int fd);

    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::vector<int> m_held;
};

} // namespace engine::test
