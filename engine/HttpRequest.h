// One HTTP request: method, URL, body, headers, a tag and user data for the
// caller, and what to call on completion. Set it up, hand it to
// HttpClient::send and do not change it afterwards. Main thread only.
#pragma once

#include "engine/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class HttpClient;
class HttpResponse;

// Called on the main thread, from HttpClient::dispatchResponses.
using HttpResponseCallback = std::function<void(HttpClient*, HttpResponse*)>;

class HttpRequest : public Ref
{
public:
    enum class Type
    {
        GET,
        POST
    };

    // One reference, owned by the caller (release it after send).
    HttpRequest() = default;
    // Autoreleased.
    static HttpRequest* create();

    void setRequestType(Type type) { m_type = type; }
    Type getRequestType() const { return m_type; }
    void setUrl(const std::string& url) { m_url = url; }
    const std::string& getUrl() const { return m_url; }
    // Body of a POST, copied.
    void setRequestData(const char* data, std::size_t size);
    const std::vector<char>& getRequestData() const { return m_data; }
    // Whole header lines, "Name: value".
    void setHeaders(const std::vector<std::string>& headers) { m_headers = headers; }
    const std::vector<std::string>& getHeaders() const { return m_headers; }
    // Caller's label, kept for the response.
    void setTag(const std::string& tag) { m_tag = tag; }
    const std::string& getTag() const { return m_tag; }
    // Caller's pointer, kept for the response; not owned.
    void setUserData(void* userData) { m_userData = userData; }
    void* getUserData() const { return m_userData; }
    // Largest body accepted, in bytes; a longer answer fails. 0: no limit.
    void setMaxResponseSize(std::size_t bytes) { m_maxResponseSize = bytes; }
    std::size_t getMaxResponseSize() const { return m_maxResponseSize; }

    // Completion with a target: the target is retained until the callback has
    // run (or the request is dropped), so it outlives the request.
    void setResponseCallback(Ref* target, HttpResponseCallback callback);
    // Member function of a Ref-derived target, as above.
    template <typename T> void setResponseCallback(T* target, void (T::*method)(HttpClient*, HttpResponse*))
    {
        setResponseCallback(target, [target, method](HttpClient* client, HttpResponse* response) {
            (target->*method)(client, response);
        });
    }
    // Completion without a target.
    void setResponseCallback(HttpResponseCallback callback) { setResponseCallback(nullptr, std::move(callback)); }
    Ref* getTarget() const { return m_target; }

    // Runs the callback once and releases the target; later calls do nothing.
    void complete(HttpClient* client, HttpResponse* response);

private:
    ~HttpRequest() override;

    Type m_type = Type::GET;
    std::string m_url;
    std::vector<char> m_data;
    std::vector<std::string> m_headers;
    std::string m_tag;
    void* m_userData = nullptr;
    std::size_t m_maxResponseSize = 0;
    Ref* m_target = nullptr; // retained
    HttpResponseCallback m_callback;
};

} // namespace engine
