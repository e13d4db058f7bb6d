#include "host/HostBridge.h"

#include "host/AnalyticsLog.h"
#include "host/DeviceInfo.h"
#include "host/HostSettings.h"
#include "host/ToastOverlay.h"
#include "host/UrlOpener.h"

#include <SDL2/SDL.h>

void createMidAd() {}

int showMidAd(int)
{
    return 0;
}

void hideMidAd() {}
void createFullAD() {}
void showFullAd() {}
void showAd(int) {}
void hideAd() {}

void toast(const char* text)
{
    if (text)
        host::ToastOverlay::getInstance()->show(text, host::ToastOverlay::SHORT_DURATION);
}

void toastLong(const char* text)
{
    if (text)
        host::ToastOverlay::getInstance()->show(text, host::ToastOverlay::LONG_DURATION);
}

void vibrateJNI(int64_t) {}
void vibrateWithPatternJNI(const int64_t*, int) {}
void cancelVibrateJNI() {}

std::string getDeviceCountry()
{
    return host::DeviceInfo::getCountry();
}

std::string getDeviceLanguage()
{
    return host::DeviceInfo::getLanguage();
}

std::string getDeviceId()
{
    return host::DeviceInfo::getDeviceId();
}

std::string getPhoneNumber()
{
    return host::DeviceInfo::getPhoneNumber();
}

bool checkNet()
{
    return true;
}

void goUpdate(int, const std::string& address)
{
    if (host::UrlOpener::isOpenableUrl(address))
        host::UrlOpener::open(address);
    else
        host::UrlOpener::openStorePage(address);
}

void goMarketApp(int, const std::string& appId)
{
    host::UrlOpener::openStorePage(appId);
}

void gomyapp()
{
    goMarketApp(4, host::HostSettings::OWN_STORE_ID);
}

void goshare()
{
    // A desktop has no share sheet: the link goes to the clipboard (when a
    // window exists) and a toast shows what was copied.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_SetClipboardText(host::HostSettings::SHARE_URL);
    toastLong(host::HostSettings::SHARE_URL);
}

void openUrl(const std::string& address)
{
    host::UrlOpener::open(address);
}

void goGoogleVelkora()
{
    host::UrlOpener::open(host::HostSettings::MAKER_PAGE_URL);
}

void goVelkoraYouTube()
{
    host::UrlOpener::open(host::HostSettings::MAKER_VIDEO_URL);
}

void goVelkora(int)
{
    host::UrlOpener::open(host::HostSettings::MAKER_PAGE_URL);
}

void goWithMob() {}
void kkoCSMailTo(const std::string&) {}

void facebookLogin() {}
void facebookLogout() {}

bool isSessionOpened()
{
    return false;
}

void facebookPost() {}

void sendTrackerScreenInfo(const std::string& screen)
{
    host::AnalyticsLog::logScreen(screen);
}

void sendTrackerInfo(const std::string& screen, const std::string& area, const std::string& action,
                     const std::string& item, int64_t value)
{
    host::AnalyticsLog::logEvent(screen, area, action, item, value);
}

int checkTapjoy()
{
    return 0;
}

void engageTapjoy() {}
void openTapjoy() {}

bool checkSoundMode()
{
    return false;
}

void checkAgree() {}
void showHeap() {}
