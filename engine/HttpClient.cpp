/*
 * Passes HTTP work from the main thread to a worker and back through two queues. send() copies a
 * request into a Job, workerLoop() lets perform() turn it into a Result, and dispatchResponses()
 * wraps that in an HttpResponse and completes the request. The retained request pointer travels
 * along from Job to Result; the worker neither retains nor releases it. m_mutex guards the queues
 * and the stop flag, while m_pending is left to the main thread.
 */
#include "engine/HttpClient.h"

#include "engine/HttpRequest.h"
#include "engine/HttpResponse.h"

#include <curl/curl.h>

#include <cstdio>

namespace engine {

// Everything the worker needs, copied on the main thread: the worker never
// touches reference-counted objects.
struct HttpClient::Job
{
    HttpRequest* request; // retained; only passed back
    HttpRequest::Type type;
    std::string url;
    std::vector<char> body;
    std::vector<std::string> headers;
    int connectTimeout;
    int readTimeout;
    std::size_t maxResponseSize; // 0: no limit
    std::string caFile;
};

struct HttpClient::Result
{
    explicit Result(HttpRequest* r) : request(r) {}

    HttpRequest* request; // retained; only passed back
    bool succeed = false;
    long code = 0;
    std::vector<char> body;
    std::string error;
};

namespace {

// Created and deleted without a lock, so both belong on one thread.
HttpClient* s_instance = nullptr;

// Where a transfer's body goes, and how much of it is accepted.
struct BodySink
{
    std::vector<char>* body;
    std::size_t maxBytes; // 0: no limit
    bool tooLarge = false;
};

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* sink = static_cast<BodySink*>(user);
    std::size_t bytes = size * count;
    // Checked before appending, so the body never passes the limit: with 90 of 100 bytes held, a
    // chunk of 10 is taken and one of 20 refused.
    if (sink->maxBytes > 0 && sink->body->size() + bytes > sink->maxBytes) {
        // Returning short ends the transfer.
        sink->tooLarge = true;
        return 0;
    }
    sink->body->insert(sink->body->end(), data, data + bytes);
    return bytes;
}

int checkAbort(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A nonzero result makes libcurl abort the transfer, which lets the destructor join without
    // waiting for a slow server.
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

bool isSafeHeaderLine(const std::string& line)
{
    // A line break would split one header into two, and a NUL would cut the line short at c_str().
    return line.find_first_of("\r\n") == std::string::npos && line.find('\0') == std::string::npos;
}

} // namespace

HttpClient* HttpClient::getInstance()
{
    if (!s_instance)
        s_instance = new HttpClient();
    return s_instance;
}

HttpClient* HttpClient::getInstanceIfExists()
{
    return s_instance;
}

void HttpClient::destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

HttpClient::HttpClient()
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

HttpClient::~HttpClient()
{
    {
        // Set under the lock, so a worker between testing its condition and going to sleep cannot
        // miss the wake-up.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_abort = true;
    m_wake.notify_all();
    // Not joinable if nothing was ever sent. After the join no other thread uses the queues, so
    // they are emptied without the lock.
    if (m_worker.joinable())
        m_worker.join();
    // Dropped without a callback; releasing a request releases its target.
    for (Job* job : m_jobs) {
        job->request->release();
        delete job;
    }
    for (Result* result : m_results) {
        result->request->release();
        delete result;
    }
    curl_global_cleanup();
}

void HttpClient::startWorker()
{
    if (!m_worker.joinable())
        m_worker = std::thread(&HttpClient::workerLoop, this);
}

void HttpClient::send(HttpRequest* request)
{
    if (!request)
        return;
    // This reference is given back in dispatchResponses(), or in the destructor if the answer is
    // never delivered.
    request->retain();
    Job* job = new Job{request,
                       request->getRequestType(),
                       request->getUrl(),
                       request->getRequestData(),
                       request->getHeaders(),
                       m_connectTimeout,
                       m_readTimeout,
                       request->getMaxResponseSize(),
                       m_caFile};
    ++m_pending;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(job);
    }
    startWorker();
    m_wake.notify_one();
}

std::size_t HttpClient::getFinishedCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_results.size();
}

void HttpClient::workerLoop()
{
    for (;;) {
        Job* job = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Stopping wins over waiting jobs; the destructor releases what is left in the queue.
            if (m_stopping)
                return;
            job = m_jobs.front();
            m_jobs.pop_front();
        }
        Result* result = new Result(job->request);
        // Runs without the lock, so the main thread can queue and collect while a transfer is
        // under way.
        perform(*job, *result);
        // Deletes only the copy; the request's reference now goes with the result.
        delete job;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_results.push_back(result);
    }
}

// Reports through `result` alone: `succeed` starts false, so the early returns need only set an
// error text.
void HttpClient::perform(const Job& job, Result& result)
{
    if (job.url.empty()) {
        result.error = "no URL";
        return;
    }
    for (const std::string& line : job.headers) {
        if (!isSafeHeaderLine(line)) {
            result.error = "header line with a line break";
            return;
        }
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "cannot start a transfer";
        return;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    for (const std::string& line : job.headers)
        headers = curl_slist_append(headers, line.c_str());

    curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps libcurl from using signals for time-outs, which do not suit a process with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // URLs come from servers: never let one reach local files or other protocols.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(job.connectTimeout > 0 ? job.connectTimeout : 0));
    if (job.readTimeout > 0) {
        // Gives up after readTimeout seconds below 1 byte per second; a long transfer that keeps
        // moving is not cut off.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(job.readTimeout));
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    BodySink sink{&result.body, job.maxResponseSize};
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!job.caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, job.caFile.c_str());
    // libcurl calls the progress function only with NOPROGRESS off, and checkAbort() depends on
    // it.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkAbort);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &m_abort);
    if (headers)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (job.type == HttpRequest::Type::POST) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // An explicit size lets the body contain zero bytes. libcurl does not copy the data, so
        // the job must outlive the transfer.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.body.empty() ? "" : job.body.data());
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.code);
    // Tested first because a refused chunk also makes libcurl return an error, which would hide
    // the real reason.
    if (sink.tooLarge) {
        result.error = "answer larger than " + std::to_string(sink.maxBytes) + " bytes";
        result.body.clear();
    } else if (code != CURLE_OK) {
        // The buffer holds the more detailed text but may be empty, hence the fallback.
        result.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    } else if (result.code < 200 || result.code > 299) {
        // The transfer itself worked, so a 404 counts as failed yet keeps its body.
        result.error = "HTTP status " + std::to_string(result.code);
    } else {
        result.succeed = true;
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
}

void HttpClient::dispatchResponses()
{
    std::vector<Result*> results;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Taking the whole list at once lets callbacks run without the lock; results that arrive
        // meanwhile wait for the next call.
        results.swap(m_results);
    }
    for (Result* result : results) {
        HttpRequest* request = result->request;
        HttpResponse* response = new HttpResponse(request);
        response->setSucceed(result->succeed);
        response->setResponseCode(result->code);
        response->setResponseData(std::move(result->body));
        response->setErrorBuffer(result->error);
        delete result;
        // Lowered before the callback, which therefore no longer counts its own request as
        // pending.
        --m_pending;
        request->complete(this, response);
        response->release();
        request->release();
    }
}

} // namespace engine
