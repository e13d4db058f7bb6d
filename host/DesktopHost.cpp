/*
 * Answers the host calls on a desktop by handing each one to a helper: DeviceInfo for device
 * values, ToastOverlay for messages, UrlOpener for pages and AnalyticsLog for tracking. The one
 * piece of state is the owned game service, which takes command texts and returns reply texts.
 * Sharing combines two steps, the clipboard and then a toast through this class's own toast().
 */
#include "host/DesktopHost.h"

#include "host/AnalyticsLog.h"
#include "host/DeviceInfo.h"
#include "host/ToastOverlay.h"
#include "host/UrlOpener.h"

#include <SDL2/SDL.h>

namespace host {

// Starting with a NoGameService keeps m_gameService non-null, so gameServiceMessage can
// dereference it without a check.
DesktopHost::DesktopHost() : m_gameService(std::make_unique<NoGameService>()) {}

std::string DesktopHost::deviceLanguage()
{
    return DeviceInfo::getLanguage();
}

std::string DesktopHost::deviceCountry()
{
    return DeviceInfo::getCountry();
}

std::string DesktopHost::deviceId()
{
    return DeviceInfo::getDeviceId();
}

std::string DesktopHost::phoneNumber()
{
    return DeviceInfo::getPhoneNumber();
}

void DesktopHost::toast(const std::string& text, ToastLength length)
{
    ToastOverlay::getInstance()->show(text, length == ToastLength::LONG ? ToastOverlay::LONG_DURATION
                                                                        : ToastOverlay::SHORT_DURATION);
}

void DesktopHost::openPage(const std::string& address)
{
    UrlOpener::open(address);
}

void DesktopHost::openStorePage(const std::string& appId)
{
    UrlOpener::openStorePage(appId);
}

void DesktopHost::share(const std::string& link)
{
    // A desktop has no share sheet: the link goes to the clipboard (when a
    // window exists) and a toast shows what was copied.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_SetClipboardText(link.c_str());
    toast(link, ToastLength::LONG);
}

void DesktopHost::trackScreen(const std::string& screen)
{
    AnalyticsLog::logScreen(screen);
}

void DesktopHost::trackEvent(const std::string& screen, const std::string& area, const std::string& action,
                             const std::string& item, int64_t value)
{
    AnalyticsLog::logEvent(screen, area, action, item, value);
}

std::string DesktopHost::gameServiceMessage(const std::string& command)
{
    return m_gameService->vxPlayGameMessage(command);
}

void DesktopHost::setGameService(std::unique_ptr<GameService> service)
{
    // Assigning destroys the previous service here, on the caller's thread. A null argument is
    // swapped for a NoGameService to keep the pointer non-null.
    m_gameService = service ? std::move(service) : std::make_unique<NoGameService>();
}

} // namespace host
