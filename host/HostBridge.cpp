/*
 * Turns the game's free functions into calls on whichever host is current at that moment, so
 * installing another host redirects them at once. Most carry their arguments straight through; a
 * few supply addresses from HostSettings or choose between a web page and a store page. Functions
 * with empty bodies or fixed results never reach the host.
 */
#include "host/HostBridge.h"

#include "host/Host.h"
#include "host/HostSettings.h"
#include "host/UrlOpener.h"

// Thin forwarders to the installed host; what has no host counterpart on any
// machine we run on (social network, offer wall) answers here.

void createMidAd() {}

int showMidAd(int mode)
{
    return host::Host::current().showBanner(mode);
}

void hideMidAd()
{
    host::Host::current().hideBanner();
}

void createFullAD() {}

void showFullAd()
{
    host::Host::current().showFullScreenAd();
}

void showAd(int) {}
void hideAd() {}

void toast(const char* text)
{
    // The host takes a std::string, and building one from a null pointer is undefined, so null is
    // ignored here and in toastLong.
    if (text)
        host::Host::current().toast(text, host::ToastLength::SHORT);
}

void toastLong(const char* text)
{
    if (text)
        host::Host::current().toast(text, host::ToastLength::LONG);
}

void vibrateJNI(int64_t ms)
{
    host::Host::current().vibrate(ms);
}

void vibrateWithPatternJNI(const int64_t*, int) {}
void cancelVibrateJNI() {}

std::string getDeviceCountry()
{
    return host::Host::current().deviceCountry();
}

std::string getDeviceLanguage()
{
    return host::Host::current().deviceLanguage();
}

std::string getDeviceId()
{
    return host::Host::current().deviceId();
}

std::string getPhoneNumber()
{
    return host::Host::current().phoneNumber();
}

bool checkNet()
{
    return host::Host::current().networkAvailable();
}

void goUpdate(int, const std::string& address)
{
    // The same argument carries either form: an address that UrlOpener accepts opens as a page,
    // and other text is passed on as a store app id, such as "com.example.app". The mode is not
    // used.
    if (host::UrlOpener::isOpenableUrl(address))
        host::Host::current().openPage(address);
    else
        host::Host::current().openStorePage(address);
}

void goMarketApp(int, const std::string& appId)
{
    host::Host::current().openStorePage(appId);
}

void gomyapp()
{
    // goMarketApp ignores its mode, so the 4 has no effect on what is opened here.
    goMarketApp(4, host::HostSettings::OWN_STORE_ID);
}

void goshare()
{
    host::Host::current().share(host::HostSettings::SHARE_URL);
}

void openUrl(const std::string& address)
{
    host::Host::current().openPage(address);
}

void goGoogleVelkora()
{
    openUrl(host::HostSettings::MAKER_PAGE_URL);
}

void goVelkoraYouTube()
{
    openUrl(host::HostSettings::MAKER_VIDEO_URL);
}

void goVelkora(int)
{
    openUrl(host::HostSettings::MAKER_PAGE_URL);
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
    host::Host::current().trackScreen(screen);
}

void sendTrackerInfo(const std::string& screen, const std::string& area, const std::string& action,
                     const std::string& item, int64_t value)
{
    host::Host::current().trackEvent(screen, area, action, item, value);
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
