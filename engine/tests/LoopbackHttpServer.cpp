/*
 * A single background thread accepts loopback connections one at a time, reads one request from
 * each, records it and replies according to its path. The constructor binds and listens before it
 * starts that thread, so the port is known and clients can queue as soon as the object exists. The
 * test's thread and the server's share the recorded requests and the held descriptors under
 * m_mutex, while the atomic m_stop ends both the accept loop and a read in progress. stop() joins
 * the thread before closing the descriptors it uses.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace engine::test {

namespace {

// Once this many are accepted run() returns; the socket still listens until stop(), so later
// clients may connect but get no answer.
constexpr int MAX_CONNECTIONS = 64;
// Bounds each wait so that m_stop is looked at about every 20 ms. The 250 idle polls below thus
// come to about 5 seconds of silence.
constexpr int POLL_MS = 20;
// Gives up on a client that stops sending half-way through a request.
constexpr int MAX_IDLE_POLLS = 250;

std::string lower(std::string s)
{
    // Takes unsigned char because std::tolower is undefined for negative values, which bytes above
    // 0x7F can be as plain char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

void sendAll(int fd, const std::string& data)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        // May take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into an
        // error return instead of a SIGPIPE that would end the test process.
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer()
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listenFd < 0)
        throw std::runtime_error("socket failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname reads it back after the bind.
    addr.sin_port = 0;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listenFd, 16) != 0)
        throw std::runtime_error("bind/listen failed");
    socklen_t len = sizeof addr;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    // Started last, since run() uses m_listenFd at once.
    m_thread = std::thread(&LoopbackHttpServer::run, this);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    stop();
}

std::string LoopbackHttpServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void LoopbackHttpServer::stop()
{
    m_stop = true;
    // Joined before anything is closed: the thread polls m_listenFd and may still add to m_held.
    if (m_thread.joinable())
        m_thread.join();
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int fd : m_held)
        ::close(fd);
    m_held.clear();
}

void LoopbackHttpServer::run()
{
    int served = 0;
    while (!m_stop && served < MAX_CONNECTIONS) {
        pollfd p{m_listenFd, POLLIN, 0};
        if (::poll(&p, 1, POLL_MS) <= 0)
            continue;
        int fd = ::accept(m_listenFd, nullptr, nullptr);
        if (fd < 0)
            continue;
        ++served;
        serve(fd);
    }
}

void LoopbackHttpServer::serve(int fd)
{
    std::string data;
    std::size_t headerEnd = std::string::npos;
    std::size_t wanted = 0;
    int idle = 0;
    char buffer[4096];
    while (!m_stop && idle < MAX_IDLE_POLLS) {
        // The 4 is the blank line's "\r\n\r\n". "GET /a HTTP/1.1" with no headers has headerEnd 15
        // and is complete at 15 + 4 + 0 = 19 bytes.
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + wanted)
            break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, POLL_MS) <= 0) {
            ++idle;
            continue;
        }
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        idle = 0;
        data.append(buffer, static_cast<std::size_t>(n));
        if (headerEnd == std::string::npos) {
            // Searches all the data again, as the blank line may be split between two reads.
            headerEnd = data.find("\r\n\r\n");
            if (headerEnd != std::string::npos) {
                std::string head = lower(data.substr(0, headerEnd));
                // The leading line break ties the match to the start of a header line; the whole
                // pattern is 17 characters, the offset where the number begins.
                std::size_t at = head.find("\r\ncontent-length:");
                if (at != std::string::npos)
                    wanted = std::strtoul(head.c_str() + at + 17, nullptr, 10);
            }
        }
    }
    if (headerEnd == std::string::npos) {
        ::close(fd);
        return;
    }

    Request request;
    std::string head = data.substr(0, headerEnd);
    std::size_t lineEnd = head.find("\r\n");
    std::string first = head.substr(0, lineEnd);
    // For "POST /a HTTP/1.1" the spaces are at 4 and 7, giving "POST" and the 2 characters from 5,
    // "/a".
    std::size_t sp1 = first.find(' ');
    std::size_t sp2 = first.find(' ', sp1 + 1);
    request.method = first.substr(0, sp1);
    request.path = first.substr(sp1 + 1, sp2 - sp1 - 1);
    std::size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        std::size_t end = head.find("\r\n", pos);
        if (end == std::string::npos)
            end = head.size();
        std::string line = head.substr(pos, end - pos);
        std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            request.headers[lower(line.substr(0, colon))] = value;
        }
        pos = end + 2;
    }
    request.body = data.substr(headerEnd + 4, wanted);
    {
        // Recorded before the reply goes out, so a client that has its answer finds its request in
        // requests().
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
        if (request.path == "/silent") {
            // The descriptor now belongs to m_held and stays open until stop().
            m_held.push_back(fd);
            return;
        }
    }

    int status = 200;
    std::string body;
    if (request.path.rfind("/status/", 0) == 0) {
        status = std::atoi(request.path.c_str() + 8);
        body = "status " + std::to_string(status);
    } else {
        body = "echo:" + (request.method == "GET" ? request.path : request.body);
    }
    std::string reply = "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\nConnection: close\r\n\r\n" + body;
    sendAll(fd, reply);
    ::close(fd);
}

} // namespace engine::test
