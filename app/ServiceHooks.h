#pragma once

#include <cstdint>
#include <functional>
#include <string>

// What the services need from the application manager, as replaceable calls
// (device values come from the host, host/Host.h). The defaults stand alone:
// nothing downloaded, no gift request, and a clock of the device's UTC time
// plus nine hours in whole seconds. Main thread only.
class ServiceHooks
{
public:
    static ServiceHooks& get();
    // Back to the defaults.
    void reset();

    // Starts fetching url into the writable path as fileName (a bare file name).
    std::function<void(const std::string& url, const std::string& fileName)> downloadImage;
    // Asks the door server for gift number giftIdx.
    std::function<void(int giftIdx)> receiveGift;
    // The application clock in whole milliseconds since 1970.
    std::function<int64_t()> appTimeMs;

private:
    ServiceHooks();
};
