/*
 * Takes a broker address apart from the outside in: scheme, one trailing slash, port, then IPv6
 * brackets, and checks what is left as the host. The result grows in a local and reaches `out`
 * only on success, so a failure changes nothing but `error`.
 */
#include "host/ServiceAddress.h"

#include <charconv>

namespace service {

bool parseServiceAddress(const std::string& url, ServiceAddress& out, std::string& error)
{
    ServiceAddress address;
    std::string rest;
    if (url.rfind("mqtt://", 0) == 0) {
        rest = url.substr(7);
    } else if (url.rfind("mqtts://", 0) == 0) {
        rest = url.substr(8);
        address.tls = true;
    } else {
        error = "'" + url + "' is not an mqtt:// or mqtts:// address";
        return false;
    }
    if (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    address.port = address.tls ? DEFAULT_TLS_PORT : DEFAULT_PORT;
    // The last colon starts a port unless a ']' comes after it: "[a::b]:1900" gives port 1900,
    // while "[a::b]" keeps the scheme's default.
    size_t colon = rest.rfind(':');
    // A bracketed IPv6 host keeps its colons.
    if (colon != std::string::npos && rest.find(']', colon) == std::string::npos) {
        std::string port = rest.substr(colon + 1);
        int value = 0;
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        // Comparing `end` refuses leftovers as in "1900x"; an empty port already fails in
        // from_chars.
        if (ec != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535) {
            error = "bad port in '" + url + "'";
            return false;
        }
        address.port = value;
        rest = rest.substr(0, colon);
    }
    if (rest.size() > 2 && rest.front() == '[' && rest.back() == ']')
        rest = rest.substr(1, rest.size() - 2);
    if (rest.empty() || rest.find_first_of("/?#@ ") != std::string::npos) {
        error = "bad host in '" + url + "'";
        return false;
    }
    address.host = rest;
    out = address;
    return true;
}

} // namespace service
