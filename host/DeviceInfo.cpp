/*
 * Works out the language, the country and a lasting device id for this machine. Overrides and the
 * cached id live in one State object; language and country are computed again on each call, so a
 * changed override takes effect at once. The id comes from memory, then from the file, and is
 * generated only when neither gives a valid one.
 */
#include "host/DeviceInfo.h"

#include "engine/FileUtils.h"

#include <cstdlib>
#include <random>

namespace host {

namespace {

// An empty field means no override is set, or that the id has not been loaded yet.
struct State
{
    std::string language;
    std::string country;
    std::string deviceId;
};

State& state()
{
    static State s;
    return s;
}

// Accepts exactly what getDeviceId generates: 32 digits in lower case. An upper-case or shortened
// id fails, and a new one then replaces it.
bool isHexId(const std::string& id)
{
    if (id.size() != 32)
        return false;
    for (char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// The first variable that is set and not empty wins, so LC_ALL="" falls through to LC_MESSAGES.
std::string localeFromEnvironment()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return std::string();
}

} // namespace

void DeviceInfo::parseLocale(const std::string& locale, std::string& language, std::string& country)
{
    language.clear();
    country.clear();
    // The codeset and modifier go first: "zh_CN.UTF-8" becomes "zh_CN", which ends as language
    // "zh_CN" and country "CN". "id_ID" ends as "in" and "ID". Without a separator the country
    // stays empty.
    std::string name = locale.substr(0, locale.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return;
    std::size_t sep = name.find_first_of("_-");
    language = name.substr(0, sep);
    if (sep != std::string::npos)
        country = name.substr(sep + 1);
    // Devices report Indonesian by its old code, which the resource tables use.
    if (language == "id" || language == "ID")
        language = "in";
    if ((language == "zh" || language == "ZH") && !country.empty())
        language += "_" + country;
}

void DeviceInfo::setLanguageOverride(const std::string& language)
{
    state().language = language;
}

void DeviceInfo::setCountryOverride(const std::string& country)
{
    state().country = country;
}

void DeviceInfo::resolve(std::string& language, std::string& country)
{
    // A country override beats the country inside a language override, which beats the locale.
    // With locale "en_US", the override "ko" gives "ko" and "US", while "ko_KR" gives "ko" and
    // "KR".
    std::string localeLanguage, localeCountry;
    parseLocale(localeFromEnvironment(), localeLanguage, localeCountry);
    std::string flagLanguage, flagCountry;
    if (!state().language.empty())
        parseLocale(state().language, flagLanguage, flagCountry);
    language = state().language.empty() ? localeLanguage : flagLanguage;
    if (!state().country.empty())
        country = state().country;
    else if (!state().language.empty())
        country = flagCountry.empty() ? localeCountry : flagCountry;
    else
        country = localeCountry;
}

std::string DeviceInfo::getLanguage()
{
    std::string language, country;
    resolve(language, country);
    return language;
}

std::string DeviceInfo::getCountry()
{
    std::string language, country;
    resolve(language, country);
    return country;
}

std::string DeviceInfo::getDeviceId()
{
    State& s = state();
    if (!s.deviceId.empty())
        return s.deviceId;
    const std::string& dir = engine::FileUtils::getInstance()->getWritablePath();
    // An empty path means there is no writable folder; the id then lasts only as long as the
    // process.
    std::string path = dir.empty() ? std::string() : dir + DEVICE_ID_FILE;
    if (!path.empty() && engine::FileUtils::getInstance()->isFileExist(path)) {
        std::string stored = engine::FileUtils::getInstance()->getStringFromFile(path);
        // The file is written with a final newline, which would fail the length check in isHexId.
        while (!stored.empty() && (stored.back() == '\n' || stored.back() == '\r'))
            stored.pop_back();
        if (isHexId(stored)) {
            s.deviceId = stored;
            return s.deviceId;
        }
    }
    std::random_device device;
    static const char digits[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i)
        id += digits[device() % 16];
    if (!path.empty())
        engine::FileUtils::writeStringAtomic(path, id + "\n");
    s.deviceId = id;
    return s.deviceId;
}

void DeviceInfo::reset()
{
    // Clears memory only. The id file stays, so the next getDeviceId reads the same id back.
    state() = State();
}

} // namespace host
