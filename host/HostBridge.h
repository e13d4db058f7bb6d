// The operations through which the game calls its host (host/Host.h), for a desktop:
// adverts, vibration and the offer wall do nothing; toasts are drawn over the
// scene; store, update and web pages open in the desktop's browser, the share
// link is copied to the clipboard;
// analytics go to a local log; the social network is never signed in. Device
// values come from DeviceInfo. Main thread.
#pragma once

#include <cstdint>
#include <string>

// Adverts: nothing is shown on a desktop.
void createMidAd();
// The banner's height in device pixels: 0, no banner.
int showMidAd(int mode);
void hideMidAd();
void createFullAD();
void showFullAd();
void showAd(int mode);
void hideAd();

// Short (about 2 s) and long (about 3.5 s) messages over the running scene.
void toast(const char* text);
void toastLong(const char* text);

// Vibration: nothing on a desktop.
void vibrateJNI(int64_t ms);
// `pattern` holds 4 durations in ms.
void vibrateWithPatternJNI(const int64_t* pattern, int repeat);
void cancelVibrateJNI();

std::string getDeviceCountry();
std::string getDeviceLanguage();
std::string getDeviceId();
std::string getPhoneNumber();
// A desktop is taken to be online; requests fail on their own otherwise.
bool checkNet();

// Opens `address` (an http(s) address, or else a store app id) for an update.
void goUpdate(int mode, const std::string& address);
// Opens the store page of `appId`.
void goMarketApp(int mode, const std::string& appId);
// This app's own store page (HostSettings::OWN_STORE_ID) with mode 4.
void gomyapp();
// Copies the share link to the clipboard and shows it in a toast.
void goshare();
// Opens an http(s) address; anything else is refused.
void openUrl(const std::string& address);
void goGoogleVelkora();
void goVelkoraYouTube();
void goVelkora(int mode);
void goWithMob();
void kkoCSMailTo(const std::string& text);

// Social network: there is none, so the session is never open.
void facebookLogin();
void facebookLogout();
bool isSessionOpened();
void facebookPost();

// Analytics, appended to the local log.
void sendTrackerScreenInfo(const std::string& screen);
void sendTrackerInfo(const std::string& screen, const std::string& area, const std::string& action,
                     const std::string& item, int64_t value);

// Offer wall and other operations without a desktop counterpart.
int checkTapjoy();
void engageTapjoy();
void openTapjoy();
bool checkSoundMode();
void checkAgree();
void showHeap();
