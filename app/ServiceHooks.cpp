/*
 * Keeps one shared set of callbacks, created on first use; by default downloads and gifts do
 * nothing and time comes from the device clock.
 */
#include "app/ServiceHooks.h"

#include "app/utils.h"

#include <ctime>

ServiceHooks& ServiceHooks::get()
{
    static ServiceHooks hooks;
    return hooks;
}

ServiceHooks::ServiceHooks()
{
    reset();
}

void ServiceHooks::reset()
{
    downloadImage = [](const std::string&, const std::string&) {};
    receiveGift = [](int) {};
    appTimeMs = [] {
        // Same base as the application clock before the server's time arrives.
        constexpr int64_t CLOCK_SHIFT_S = 9 * 3600;
        _timeData t{};
        // Widened first, as milliseconds since 1970 exceed 32 bits.
        utils::gettime(&t, (static_cast<int64_t>(std::time(nullptr)) + CLOCK_SHIFT_S) * 1000);
        return utils::_gettimems(&t);
    };
}
