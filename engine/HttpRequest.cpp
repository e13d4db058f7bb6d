/*
 * Owns the target reference of a request from setResponseCallback until complete or the destructor
 * gives it up, whichever comes first.
 */
#include "engine/HttpRequest.h"

namespace engine {

HttpRequest* HttpRequest::create()
{
    HttpRequest* request = new HttpRequest();
    request->autorelease();
    return request;
}

HttpRequest::~HttpRequest()
{
    releaseAndClear(m_target);
}

void HttpRequest::setRequestData(const char* data, std::size_t size)
{
    if (data && size > 0)
        m_data.assign(data, data + size);
    else
        m_data.clear();
}

void HttpRequest::setResponseCallback(Ref* target, HttpResponseCallback callback)
{
    assignRetained(m_target, target);
    m_callback = std::move(callback);
}

void HttpRequest::complete(HttpClient* client, HttpResponse* response)
{
    // Taken out first: the callback may drop the last outside reference to anything.
    HttpResponseCallback callback = std::move(m_callback);
    m_callback = nullptr;
    // The reference moves into this local, so if the callback drops the request, the destructor
    // finds null and cannot release the target twice.
    Ref* target = m_target;
    m_target = nullptr;
    if (callback)
        callback(client, response);
    if (target)
        target->release();
}

} // namespace engine
