// The outcome of one HttpRequest, handed to its completion callback.
#pragma once

#include "engine/Ref.h"

#include <string>
#include <vector>

namespace engine {

class HttpRequest;

class HttpResponse : public Ref
{
public:
    // Retains `request`. One reference, owned by the caller.
    explicit HttpResponse(HttpRequest* request);

    HttpRequest* getHttpRequest() const { return m_request; }
    // True when the transfer completed with a 2xx status.
    bool isSucceed() const { return m_succeed; }
    // HTTP status code; 0 when no answer arrived.
    long getResponseCode() const { return m_responseCode; }
    // Body bytes as received.
    const std::vector<char>& getResponseData() const { return m_data; }
    // Why the request failed; "" on success.
    const std::string& getErrorBuffer() const { return m_error; }

    void setSucceed(bool succeed) { m_succeed = succeed; }
    void setResponseCode(long code) { m_responseCode = code; }
    void setResponseData(std::vector<char> data) { m_data = std::move(data); }
    void setErrorBuffer(const std::string& error) { m_error = error; }

private:
    ~HttpResponse() override;

    HttpRequest* m_request = nullptr; // retained
    bool m_succeed = false;
    long m_responseCode = 0;
    std::vector<char> m_data;
    std::string m_error;
};

} // namespace engine
