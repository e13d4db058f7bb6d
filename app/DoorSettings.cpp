/*
 * Works out the door server's address, key and CA file anew on each call. The address and CA file
 * have overrides in file-level strings, where empty means none is set; after those come the
 * environment and then the default. A malformed address is refused as an override and passed over
 * in the environment. The strings have no lock, so set them before other threads read them.
 */
#include "app/DoorSettings.h"

#include "app/DoorEnvelope.h"

#include <cstdlib>

namespace {

std::string s_address;
std::string s_caFile;

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    // getenv gives null for an unset variable, which std::string must not be built from; callers
    // see "" instead.
    return value ? std::string(value) : std::string();
}

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

bool DoorSettings::isValidAddress(const std::string& address)
{
    std::size_t rest = 0;
    if (startsWith(address, "http://"))
        rest = 7;
    else if (startsWith(address, "https://"))
        rest = 8;
    else
        return false;
    std::string authority = address.substr(rest);
    if (!authority.empty() && authority.back() == '/')
        authority.pop_back();
    if (authority.empty())
        return false;
    // A '/', '?' or '@' fails here, which rules out paths, queries and user names. Colons and
    // brackets let an IPv6 address such as "[::1]:8080" through.
    for (char c : authority) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                  c == ':' || c == '[' || c == ']';
        if (!ok)
            return false;
    }
    return authority.front() != ':';
}

std::string DoorSettings::address()
{
    if (!s_address.empty())
        return s_address;
    std::string fromEnvironment = environment(ADDRESS_ENV);
    if (isValidAddress(fromEnvironment))
        return fromEnvironment;
    return POCKETPOOL_DOOR_URL;
}

bool DoorSettings::setAddress(const std::string& address)
{
    if (!address.empty() && !isValidAddress(address))
        return false;
    s_address = address;
    return true;
}

std::string DoorSettings::requestUrl()
{
    std::string base = address();
    // A valid address may end in '/', and PATH begins with one, so without this the URL would
    // contain "//".
    if (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + door::PATH;
}

std::string DoorSettings::key()
{
    std::string fromEnvironment = environment(KEY_ENV);
    return door::isValidKey(fromEnvironment) ? fromEnvironment : std::string(POCKETPOOL_DOOR_KEY);
}

std::string DoorSettings::gameId()
{
    return POCKETPOOL_GAME_ID;
}

std::string DoorSettings::caFile()
{
    return s_caFile.empty() ? environment(CA_FILE_ENV) : s_caFile;
}

void DoorSettings::setCaFile(const std::string& path)
{
    s_caFile = path;
}

void DoorSettings::reset()
{
    s_address.clear();
    s_caFile.clear();
}
