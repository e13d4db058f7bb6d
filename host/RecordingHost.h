// A host for tests: it keeps every call in order and does nothing else.
// Device values are the fields below; the game service answers through
// `gameServiceReply` ("50001", no service, until set). Installs itself while
// it lives. Main thread.
#pragma once

#include "host/Host.h"

#include <functional>
#include <string>
#include <vector>

namespace host {

class RecordingHost : public Host
{
public:
    struct Event
    {
        std::string screen, area, action, item;
        int64_t value = 0;
    };
    struct Toast
    {
        std::string text;
        ToastLength length = ToastLength::SHORT;
    };

    RecordingHost();
    ~RecordingHost() override;
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    std::string language, country, id, phone;
    bool online = true;
    std::function<std::string(const std::string& command)> gameServiceReply;

    std::vector<std::string> screens;
    std::vector<Event> events;
    std::vector<Toast> toasts;
    std::vector<std::string> pages, storePages, shares, gameCommands;
    std::vector<int> banners; // modes of showBanner, -1 for each hideBanner
    int fullScreenAds = 0;
    std::vector<int64_t> vibrations;

    // The items of the events, in order (a view tests often want).
    std::vector<std::string> eventItems() const;

    std::string deviceLanguage() override { return language; }
    std::string deviceCountry() override { return country; }
    std::string deviceId() override { return id; }
    std::string phoneNumber() override { return phone; }
    bool networkAvailable() override { return online; }
    void vibrate(int64_t ms) override { vibrations.push_back(ms); }
    void toast(const std::string& text, ToastLength length) override { toasts.push_back({text, length}); }
    int showBanner(int mode) override;
    void hideBanner() override { banners.push_back(-1); }
    void showFullScreenAd() override { ++fullScreenAds; }
    void openPage(const std::string& address) override { pages.push_back(address); }
    void openStorePage(const std::string& appId) override { storePages.push_back(appId); }
    void share(const std::string& link) override { shares.push_back(link); }
    void trackScreen(const std::string& screen) override { screens.push_back(screen); }
    void trackEvent(const std::string& screen, const std::string& area, const std::string& action,
                    const std::string& item, int64_t value) override;
    std::string gameServiceMessage(const std::string& command) override;

private:
    Host* m_previous = nullptr;
};

} // namespace host
