// Sends HttpRequests on one worker thread (libcurl) and delivers each
// completion on the main thread: finished responses wait in a queue until
// dispatchResponses(), which the director calls once per frame. Requests are
// performed one at a time in the order sent. Only http and https URLs are
// fetched (redirects too).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class HttpRequest;

class HttpClient
{
public:
    static HttpClient* getInstance();
    // The client if one was created, else null (never creates one).
    static HttpClient* getInstanceIfExists();
    // Stops the worker (a transfer under way is aborted), drops every pending
    // request without calling it back and deletes the instance. Main thread,
    // not from inside a completion callback.
    static void destroyInstance();

    // Time-outs in seconds for requests sent from now on. Connect: to
    // establish the connection (0: libcurl's own limit). Read: longest stretch
    // without data (0: none).
    void setTimeoutForConnect(int seconds) { m_connectTimeout = seconds; }
    int getTimeoutForConnect() const { return m_connectTimeout; }
    void setTimeoutForRead(int seconds) { m_readTimeout = seconds; }
    int getTimeoutForRead() const { return m_readTimeout; }

    // CA certificates (a PEM file) that verify https servers for requests
    // sent from now on; "" uses the system's. Certificates are always verified.
    void setCaFile(const std::string& path) { m_caFile = path; }
    const std::string& getCaFile() const { return m_caFile; }

    // Queues `request` (retained until its completion has been delivered).
    // Main thread.
    void send(HttpRequest* request);

    // Calls back every request whose transfer has finished, in order. Main
    // thread; a callback may send new requests.
    void dispatchResponses();
    // Requests sent whose callback has not run yet.
    std::size_t getPendingCount() const { return m_pending; }
    // Finished transfers waiting for dispatchResponses. Any thread.
    std::size_t getFinishedCount() const;

private:
    struct Job;
    struct Result;

    HttpClient();
    ~HttpClient();

    void startWorker();
    void workerLoop();
    void perform(const Job& job, Result& result);

    int m_connectTimeout = 30;
    int m_readTimeout = 60;
    std::string m_caFile;
    std::size_t m_pending = 0;

    std::thread m_worker;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;          // guarded by m_mutex
    std::atomic<bool> m_abort{false}; // read by the transfer's progress check
    std::deque<Job*> m_jobs;          // guarded by m_mutex
    std::vector<Result*> m_results;   // guarded by m_mutex
};

} // namespace engine
