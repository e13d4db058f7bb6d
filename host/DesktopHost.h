// The host for a desktop: device values from DeviceInfo, toasts drawn over
// the scene, adverts and vibration as nothing, pages and store pages opened
// through the desktop's opener, the share link copied to the clipboard,
// analytics appended to the local log, and a game service that answers
// "50001" (none) until one is set. Main thread.
#pragma once

#include "host/GameService.h"
#include "host/Host.h"

#include <memory>

namespace host {

class DesktopHost : public Host
{
public:
    DesktopHost();

    std::string deviceLanguage() override;
    std::string deviceCountry() override;
    std::string deviceId() override;
    std::string phoneNumber() override;
    // A desktop is taken to be online; requests fail on their own otherwise.
    bool networkAvailable() override { return true; }
    void vibrate(int64_t) override {}

    void toast(const std::string& text, ToastLength length) override;

    int showBanner(int) override { return 0; }
    void hideBanner() override {}
    void showFullScreenAd() override {}

    void openPage(const std::string& address) override;
    void openStorePage(const std::string& appId) override;
    void share(const std::string& link) override;

    void trackScreen(const std::string& screen) override;
    void trackEvent(const std::string& screen, const std::string& area, const std::string& action,
                    const std::string& item, int64_t value) override;

    std::string gameServiceMessage(const std::string& command) override;
    // Null restores the NoGameService.
    void setGameService(std::unique_ptr<GameService> service);

private:
    std::unique_ptr<GameService> m_gameService;
};

} // namespace host
