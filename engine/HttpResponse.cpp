/*
 * Keeps its request retained from construction to destruction, so getHttpRequest stays valid
 * throughout.
 */
#include "engine/HttpResponse.h"

#include "engine/HttpRequest.h"

namespace engine {

HttpResponse::HttpResponse(HttpRequest* request)
{
    assignRetained(m_request, request);
}

HttpResponse::~HttpResponse()
{
    releaseAndClear(m_request);
}

} // namespace engine
