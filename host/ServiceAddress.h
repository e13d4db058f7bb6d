// The game service's broker address: mqtt://HOST[:PORT] or mqtts://HOST[:PORT].
#pragma once

#include <string>

namespace service {

// The local stack that scripts/serve and scripts/run start.
inline constexpr int DEFAULT_PORT = 18830;
inline constexpr int DEFAULT_TLS_PORT = 18831;
inline constexpr const char* DEFAULT_ADDRESS = "mqtt://127.0.0.1:18830";

struct ServiceAddress
{
    std::string host;
    int port = 0;
    bool tls = false;
};

// False with `error` set when `url` is not such an address.
bool parseServiceAddress(const std::string& url, ServiceAddress& out, std::string& error);

} // namespace service
