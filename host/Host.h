// Everything the game asks of the machine it runs on: device values, toasts,
// adverts, pages and the store, analytics and the game service. The program
// hands one to the application at start (Host::install); the host bridge's
// free functions and vxPlayGameMessage forward to it. Main thread.
#pragma once

#include <cstdint>
#include <string>

namespace host {

enum class ToastLength
{
    SHORT,
    LONG
};

class Host
{
public:
    virtual ~Host() = default;

    // --- Device ---
    virtual std::string deviceLanguage() = 0;
    virtual std::string deviceCountry() = 0;
    virtual std::string deviceId() = 0;
    virtual std::string phoneNumber() = 0;
    virtual bool networkAvailable() = 0;
    virtual void vibrate(int64_t ms) = 0;

    // --- Toasts: a short (about 2 s) or long (about 3.5 s) message over the scene ---
    virtual void toast(const std::string& text, ToastLength length) = 0;

    // --- Adverts: the banner in `mode`, its height in device pixels (0: none) ---
    virtual int showBanner(int mode) = 0;
    virtual void hideBanner() = 0;
    virtual void showFullScreenAd() = 0;

    // --- Pages and store ---
    // An http(s) address; anything else is refused.
    virtual void openPage(const std::string& address) = 0;
    virtual void openStorePage(const std::string& appId) = 0;
    virtual void share(const std::string& link) = 0;

    // --- Analytics ---
    virtual void trackScreen(const std::string& screen) = 0;
    virtual void trackEvent(const std::string& screen, const std::string& area, const std::string& action,
                            const std::string& item, int64_t value) = 0;

    // --- Game service: one command (a JSON text) in, the reply text out ---
    virtual std::string gameServiceMessage(const std::string& command) = 0;

    // The installed host; a desktop host of its own until one is installed.
    static Host& current();
    // Not owned; it must outlive its time as the current host. Null restores the default.
    static void install(Host* host);
};

} // namespace host
