// What the desktop host reports about the device: language and country (from
// the command line or the locale), a device id generated once and kept in the
// data folder, and that id again as the phone number. Main thread.
#pragma once

#include <string>

namespace host {

class DeviceInfo
{
public:
    // File in the writable path that keeps the device id.
    static constexpr const char* DEVICE_ID_FILE = "device_id";

    // Language and country from a locale name such as "ko_KR.UTF-8": the
    // language part, kept with its country for Chinese ("zh_CN"), which picks
    // the simplified tables. "C", "POSIX" and "" give nothing.
    static void parseLocale(const std::string& locale, std::string& language, std::string& country);

    // Set from --lang / --country; "" falls back to the locale. A language
    // given with a country ("ko_KR") also gives the country unless one is set.
    static void setLanguageOverride(const std::string& language);
    static void setCountryOverride(const std::string& country);

    static std::string getLanguage();
    static std::string getCountry();
    // 32 hex digits, read from DEVICE_ID_FILE or generated and written there
    // on first use; kept in memory when the file cannot be written.
    static std::string getDeviceId();
    // A desktop has no phone number: the device id stands in for it, so the
    // door server addresses a gift to exactly this installation.
    static std::string getPhoneNumber() { return getDeviceId(); }

    // Back to no overrides and no cached id (tests).
    static void reset();

private:
    static void resolve(std::string& language, std::string& country);
};

} // namespace host
