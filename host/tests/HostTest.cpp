/*
 * Tests the desktop host: device language and id, analytics file, web addresses, game service,
 * toasts and the free functions that forward to the installed host. The code under test keeps
 * process-wide state, so HostTest gives each of its tests a new temporary folder and cleared
 * locale variables and undoes it all afterwards. ToastTest adds a running scene and moves time by
 * running frames. Tests of the opener start real shell scripts as separate processes and wait, for
 * a limited time, for a file or a report.
 */
#include "host/AnalyticsLog.h"
#include "host/DesktopHost.h"
#include "host/DeviceInfo.h"
#include "host/GameService.h"
#include "host/HostBridge.h"
#include "host/HostSettings.h"
#include "host/RecordingHost.h"
#include "host/ToastOverlay.h"
#include "host/UrlOpener.h"
#include "testing/TempFolder.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Scene.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

// Fixture for tests that touch the data folder, the environment or the host's process-wide
// settings. Writable data goes to "data" inside the temporary folder, so nothing reaches the
// user's own files.
class HostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = std::make_unique<TempFolder>("pocketpool-host");
        m_dir = m_folder->path();
        // An instance left from an earlier test could still point at that test's deleted folder.
        engine::FileUtils::destroyInstance();
        ASSERT_TRUE(engine::FileUtils::getInstance()->setWritablePath(m_dir + "data"));
        host::DeviceInfo::reset();
        // This also unsets the variables, so a test starts without a locale and sets just what it
        // needs.
        saveEnvironment();
    }

    void TearDown() override
    {
        restoreEnvironment();
        host::DeviceInfo::reset();
        host::UrlOpener::setOpenerProgram("");
        // A test's handler may capture its local variables by reference, and these are gone by
        // now.
        host::UrlOpener::setFailureHandler(nullptr);
        // The overlay goes before the director, since its clean-up takes its node out of the scene
        // and removes its frame hook.
        host::ToastOverlay::destroyInstance();
        engine::Director::purge();
        engine::FileUtils::destroyInstance();
        // The folder is removed last, after the objects that may still use files in it.
        m_folder.reset();
    }

    void saveEnvironment()
    {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(name);
            // An unset variable is stored as nullopt, apart from one set to "", so that restoring
            // can unset it again.
            m_environment.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
    }

    void restoreEnvironment()
    {
        for (const auto& [name, value] : m_environment) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    static std::string readFile(const std::string& path)
    {
        // A missing file gives "", because the stream then has nothing to read.
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // An opener that writes its argument count and arguments, one a line, to `record`.
    std::string recordingOpener(const std::string& record)
    {
        std::string script = m_dir + "opener.sh";
        std::ofstream out(script);
        // The script writes to a ".tmp" file and renames it at the end, so once the record exists
        // it is complete; a waiting test never reads half of it.
        out << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"" << record << ".tmp\"\n"
            << "mv \"" << record << ".tmp\" \"" << record << "\"\n";
        // Closing writes out the buffered text, and it must come before the script is started:
        // Linux refuses to execute a file that is still open for writing.
        out.close();
        ::chmod(script.c_str(), 0755);
        return script;
    }

    // Waits for the opener (a separate process) to leave its record.
    static std::string waitForRecord(const std::string& record)
    {
        // Polls up to 500 times 10 ms, about 5 s. On a timeout the result is "", which makes the
        // caller's comparison fail instead of hanging the test.
        for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return readFile(record);
    }

    std::unique_ptr<TempFolder> m_folder;
    std::string m_dir; // the folder, ending in '/'
    std::vector<std::pair<std::string, std::optional<std::string>>> m_environment;
};

TEST(DeviceLocale, LocaleNamesGiveLanguageAndCountry)
{
    // Encoding and modifier are dropped, and "C" and "POSIX" give no language at all. Two
    // languages are special: Chinese keeps the country in its name when there is one ("zh_CN"),
    // and Indonesian "id" becomes the older code "in".
    struct Case
    {
        const char* locale;
        const char* language;
        const char* country;
    } cases[] = {
        {"ko_KR.UTF-8", "ko", "KR"},
        {"en_US", "en", "US"},
        {"zh_CN.UTF-8", "zh_CN", "CN"},
        {"zh_TW", "zh_TW", "TW"},
        {"de_DE@euro", "de", "DE"},
        {"pt-BR", "pt", "BR"},
        {"ja", "ja", ""},
        {"zh", "zh", ""},
        {"C", "", ""},
        {"POSIX", "", ""},
        {"C.UTF-8", "", ""},
        {"", "", ""},
        {"id_ID.UTF-8", "in", "ID"},
        {"id", "in", ""},
        {"in_ID", "in", "ID"},
    };
    for (const Case& c : cases) {
        // The start values differ from every expected result, so a case that expects "" fails if
        // parseLocale leaves a string untouched.
        std::string language = "x", country = "y";
        host::DeviceInfo::parseLocale(c.locale, language, country);
        EXPECT_EQ(language, c.language) << c.locale;
        EXPECT_EQ(country, c.country) << c.locale;
    }
}

// The country is taken from the country override first, then from the language override, then from
// the environment's locale. The steps below put these in place and take them away one at a time.
TEST_F(HostTest, FlagsComeBeforeTheLocale)
{
    ::setenv("LANG", "ja_JP.UTF-8", 1);
    EXPECT_EQ(getDeviceLanguage(), "ja");
    EXPECT_EQ(getDeviceCountry(), "JP");

    host::DeviceInfo::setLanguageOverride("ko_KR");
    EXPECT_EQ(getDeviceLanguage(), "ko");
    EXPECT_EQ(getDeviceCountry(), "KR");

    host::DeviceInfo::setCountryOverride("US");
    EXPECT_EQ(getDeviceCountry(), "US");

    // A language without a country keeps the locale's country.
    host::DeviceInfo::setCountryOverride("");
    host::DeviceInfo::setLanguageOverride("fr");
    EXPECT_EQ(getDeviceLanguage(), "fr");
    EXPECT_EQ(getDeviceCountry(), "JP");

    ::setenv("LC_ALL", "es_ES.UTF-8", 1);
    host::DeviceInfo::setLanguageOverride("");
    // LANG still says ja_JP, so "es" shows that LC_ALL goes before it.
    EXPECT_EQ(getDeviceLanguage(), "es");
}

TEST_F(HostTest, DeviceIdIsMadeOnceAndKept)
{
    std::string id = getDeviceId();
    // 32 digits of lowercase hex; the file holds the same id and a line break.
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(getDeviceId(), id);
    EXPECT_EQ(readFile(m_dir + "data/device_id"), id + "\n");

    // After the reset the id must still be the same, as it can be read back from the file.
    host::DeviceInfo::reset();
    EXPECT_EQ(getDeviceId(), id);

    // A damaged file is replaced by a new id.
    std::ofstream(m_dir + "data/device_id") << "garbage";
    host::DeviceInfo::reset();
    std::string fresh = getDeviceId();
    EXPECT_EQ(fresh.size(), 32u);
    EXPECT_NE(fresh, "garbage");
    EXPECT_EQ(readFile(m_dir + "data/device_id"), fresh + "\n");
}

TEST_F(HostTest, DesktopAnswers)
{
    EXPECT_EQ(showMidAd(0), 0);
    EXPECT_TRUE(checkNet());
    EXPECT_FALSE(isSessionOpened());
    // The device id stands in for the phone number the door server addresses gifts to.
    EXPECT_EQ(getPhoneNumber(), getDeviceId());
    EXPECT_EQ(checkTapjoy(), 0);
    EXPECT_FALSE(checkSoundMode());
}

TEST_F(HostTest, AnalyticsAreAppendedOneObjectALine)
{
    sendTrackerScreenInfo("LOGO");
    // The quote and the line break in the item must be escaped; a raw line break would split the
    // entry and neither half would parse below.
    sendTrackerInfo("TITLE", "MAINMENU", "SELECT", "say \"hi\"\nnow", 1);
    std::istringstream lines(readFile(m_dir + "data/analytics.jsonl"));
    std::vector<Json::Value> entries;
    std::string line;
    while (std::getline(lines, line)) {
        Json::Value value;
        std::istringstream in(line);
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &value, nullptr)) << line;
        entries.push_back(value);
    }
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["type"].asString(), "screen");
    EXPECT_EQ(entries[0]["name"].asString(), "LOGO");
    EXPECT_EQ(entries[1]["type"].asString(), "event");
    EXPECT_EQ(entries[1]["screen"].asString(), "TITLE");
    EXPECT_EQ(entries[1]["area"].asString(), "MAINMENU");
    EXPECT_EQ(entries[1]["action"].asString(), "SELECT");
    EXPECT_EQ(entries[1]["item"].asString(), "say \"hi\"\nnow");
    EXPECT_EQ(entries[1]["value"].asInt(), 1);
}

TEST_F(HostTest, AnalyticsWithoutADataFolderAreDropped)
{
    // This takes away the writable path that SetUp set, leaving the log nowhere to write.
    engine::FileUtils::destroyInstance();
    EXPECT_EQ(host::AnalyticsLog::path(), "");
    EXPECT_FALSE(host::AnalyticsLog::logScreen("LOGO"));
}

TEST(UrlChecks, OnlyPlainWebAddressesAndStoreIdsPass)
{
    // Shell characters alone do not make an address invalid, since no shell reads it: "$(rm -rf)"
    // is refused for its space, while ";ls|cat&y=`id`" passes. A bare scheme, a line break and
    // capitals in the scheme are refused.
    struct Case
    {
        const char* url;
        bool ok;
    } urls[] = {
        {"https://example.org/help", true},
        {"http://example.org", true},
        {"https://a.org/x?q=$(rm -rf)", false},
        {"https://a.org/x?q=;ls|cat&y=`id`", true},
        {"file:///etc/passwd", false},
        {"-h", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https://a.org/\nrm", false},
        {"", false},
        {"HTTPS://A.ORG", false},
    };
    for (const Case& c : urls)
        EXPECT_EQ(host::UrlOpener::isOpenableUrl(c.url), c.ok) << c.url;

    // A valid id is appended to the store address as it is, so '/', '&', '=' and spaces, which
    // could change that address, are refused.
    struct IdCase
    {
        const char* id;
        bool ok;
    } ids[] = {{"com.velkora.baizeline", true}, {"a_b-c.9", true}, {"", false},
               {"com.x/../y", false},           {"a b", false},    {"x&y=1", false}};
    for (const IdCase& c : ids)
        EXPECT_EQ(host::UrlOpener::isValidAppId(c.id), c.ok) << c.id;
}

TEST_F(HostTest, OpenerGetsTheAddressAsItsOnlyArgumentWithoutAShell)
{
    std::string record = m_dir + "record.txt";
    host::UrlOpener::setOpenerProgram(recordingOpener(record));
    // If a shell read this address, the ";touch" and the backquotes would run as commands, and the
    // first would create the file "pwned".
    std::string url = "https://example.org/a?x=1;touch${IFS}" + m_dir + "pwned&y=`touch " + "q`|z";
    // The folder's path is part of the address and could contain spaces, which isOpenableUrl
    // refuses.
    url.erase(std::remove(url.begin(), url.end(), ' '), url.end());
    ASSERT_TRUE(host::UrlOpener::isOpenableUrl(url));
    ASSERT_TRUE(host::UrlOpener::open(url));
    // The first line is the argument count: 1 shows that the address was not split.
    EXPECT_EQ(waitForRecord(record), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(m_dir + "pwned"));
}

TEST_F(HostTest, StorePagesUseTheBuildsAddresses)
{
    std::string record = m_dir + "record.txt";
    host::UrlOpener::setOpenerProgram(recordingOpener(record));
    gomyapp();
    EXPECT_EQ(waitForRecord(record),
              std::string("1\n") + host::HostSettings::STORE_PAGE_URL + host::HostSettings::OWN_STORE_ID + "\n");

    // Without this the next wait would find the old record and return at once.
    std::filesystem::remove(record);
    // A full address is opened as it stands; an app id in its place leads to the store page, as
    // the bridge test below shows.
    goUpdate(4, "https://example.org/update");
    EXPECT_EQ(waitForRecord(record), "1\nhttps://example.org/update\n");
}

TEST_F(HostTest, RefusedAddressesStartNothing)
{
    // With no such program, a false result could also come from a failed start; the first two
    // calls are turned away by their checks before that.
    host::UrlOpener::setOpenerProgram(m_dir + "no-such-program");
    EXPECT_FALSE(host::UrlOpener::open("file:///etc/passwd"));
    EXPECT_FALSE(host::UrlOpener::openStorePage("../evil"));
    // A missing opener is reported, not fatal.
    EXPECT_FALSE(host::UrlOpener::open("https://example.org"));
}

TEST_F(HostTest, AnAddressThatCannotBeOpenedReachesTheFailureHandler)
{
    std::vector<std::string> reported;
    host::UrlOpener::setFailureHandler([&](const std::string& url) { reported.push_back(url); });
    // Collects reports until `count` have come or the opener has had 5 s.
    auto waitForReports = [&](std::size_t count) {
        // No frames run in this test, so reportFailures is called directly in place of the frame
        // hook.
        for (int i = 0; i < 500 && reported.size() < count; ++i) {
            host::UrlOpener::reportFailures();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };

    // No opener program at all: reported at once.
    host::UrlOpener::setOpenerProgram(m_dir + "no-such-program");
    EXPECT_FALSE(host::UrlOpener::open("https://example.org/help"));
    // The report is there without a call to reportFailures, because open itself calls the handler
    // when the program cannot be started.
    EXPECT_EQ(reported, std::vector<std::string>{"https://example.org/help"});

    // An opener that finds no browser ends with an error; reported on the main thread later.
    std::string failing = m_dir + "no-browser.sh";
    std::ofstream(failing) << "#!/bin/sh\nexit 3\n";
    ::chmod(failing.c_str(), 0755);
    host::UrlOpener::setOpenerProgram(failing);
    // open returns true although the script ends with status 3: its result covers the start and
    // not the outcome.
    ASSERT_TRUE(host::UrlOpener::open("https://example.org/news"));
    // The total is 2 because the list still holds the first report.
    waitForReports(2);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[1], "https://example.org/news");

    // A page that opens is not reported.
    std::string record = m_dir + "record.txt";
    host::UrlOpener::setOpenerProgram(recordingOpener(record));
    ASSERT_TRUE(host::UrlOpener::open("https://example.org/ok"));
    waitForRecord(record);
    // The record appears before the script has ended, so the waiting thread gets a moment to file
    // a failure, if there were one.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    host::UrlOpener::reportFailures();
    EXPECT_EQ(reported.size(), 2u);
}

TEST_F(HostTest, DefaultGameServiceAnswers50001)
{
    Json::Value reply;
    std::istringstream in(host::Host::current().gameServiceMessage("{\"command\": \"googlelogin\"}"));
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &reply, nullptr));
    // The code is a string in the reply, not a number.
    EXPECT_EQ(reply["ret_code"].asString(), "50001");
}

// Puts "echo " before the command, so a reply shows both that this service was asked and that the
// command arrived unchanged.
class EchoService : public host::GameService
{
public:
    std::string vxPlayGameMessage(const std::string& command) override { return "echo " + command; }
};

TEST_F(HostTest, DesktopHostHandsCommandsToTheServiceSet)
{
    host::DesktopHost desktop;
    desktop.setGameService(std::make_unique<EchoService>());
    EXPECT_EQ(desktop.gameServiceMessage("x"), "echo x");
    // Setting null does not leave the host without an answer: it replies as NoGameService does.
    desktop.setGameService(nullptr);
    EXPECT_EQ(desktop.gameServiceMessage("x"), host::NoGameService::NO_SERVICE_REPLY);
}

// The bridge's free functions reach whichever host is installed, and only it.
TEST_F(HostTest, BridgeForwardsToTheInstalledHost)
{
    host::Host& before = host::Host::current();
    {
        // Two recording hosts are nested: each becomes the current host when it is made and puts
        // the previous one back when it goes. The checks after the two blocks follow this back out
        // to `before`.
        host::RecordingHost outer;
        {
            host::RecordingHost recording;
            recording.language = "ko";
            recording.country = "KR";
            recording.id = "d-1";
            recording.online = false;
            EXPECT_EQ(&host::Host::current(), &recording);
            EXPECT_EQ(getDeviceLanguage(), "ko");
            EXPECT_EQ(getDeviceCountry(), "KR");
            EXPECT_EQ(getDeviceId(), "d-1");
            EXPECT_FALSE(checkNet());
            toast("short");
            toastLong("long");
            // A null text is dropped in the bridge, so only two toasts are recorded below.
            toast(nullptr);
            EXPECT_EQ(showMidAd(2), 0);
            hideMidAd();
            showFullAd();
            openUrl("https://example.org/help");
            goUpdate(4, "https://example.org/update");
            // Not a web address, so it is taken as an app id and ends up in storePages, while the
            // address above goes to pages.
            goUpdate(4, "com.example.game");
            gomyapp();
            goshare();
            sendTrackerScreenInfo("TITLE");
            sendTrackerInfo("TITLE", "MAIN", "SELECT", "PLAY", 3);

            ASSERT_EQ(recording.toasts.size(), 2u);
            EXPECT_EQ(recording.toasts[0].text, "short");
            EXPECT_EQ(recording.toasts[1].length, host::ToastLength::LONG);
            // The recorder notes the banner shown as its number, 2, and the hiding as -1.
            EXPECT_EQ(recording.banners, (std::vector<int>{2, -1}));
            EXPECT_EQ(recording.fullScreenAds, 1);
            EXPECT_EQ(recording.pages,
                      (std::vector<std::string>{"https://example.org/help", "https://example.org/update"}));
            EXPECT_EQ(recording.storePages,
                      (std::vector<std::string>{"com.example.game", host::HostSettings::OWN_STORE_ID}));
            EXPECT_EQ(recording.shares, (std::vector<std::string>{host::HostSettings::SHARE_URL}));
            EXPECT_EQ(recording.screens, (std::vector<std::string>{"TITLE"}));
            ASSERT_EQ(recording.events.size(), 1u);
            EXPECT_EQ(recording.events[0].item, "PLAY");
            EXPECT_EQ(recording.events[0].value, 3);
            // The outer host was installed all along but covered, so the calls must not have
            // reached it.
            EXPECT_TRUE(outer.screens.empty());
        }
        EXPECT_EQ(&host::Host::current(), &outer);
    }
    EXPECT_EQ(&host::Host::current(), &before);
    // The desktop host would have written this file, so its absence shows that the tracker calls
    // went to the recorder alone.
    EXPECT_FALSE(std::filesystem::exists(m_dir + "data/analytics.jsonl"));
}

// Adds a running scene to HostTest, because a toast's time stands still while there is none.
class ToastTest : public HostTest
{
protected:
    void SetUp() override
    {
        // Overriding SetUp hides the base's, so it has to be called here or the folder and the
        // clean environment would be missing.
        HostTest::SetUp();
        engine::Director::purge();
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        frames(1);
    }

    // Runs `count` frames of `dt` seconds each; the overlay's frame hook gets its time from them,
    // so no test waits in real time.
    void frames(int count, float dt = 0.1f)
    {
        for (int i = 0; i < count; ++i)
            engine::Director::getInstance()->mainLoop(dt);
    }

    engine::Scene* scene = nullptr;
};

TEST_F(ToastTest, ToastsShowInOrderAboveTheSceneAndFade)
{
    host::ToastOverlay* overlay = host::ToastOverlay::getInstance();
    toast("first");
    toastLong("second");
    toast("");
    toast(nullptr);
    // The first toast is current before a frame has run. The second waits behind it, and the empty
    // and null texts were not queued.
    EXPECT_EQ(overlay->getCurrentText(), "first");
    EXPECT_EQ(overlay->getQueuedCount(), 1u);

    frames(1);
    ASSERT_NE(overlay->getNode(), nullptr);
    // The first frame attaches the node and already counts 0.1 s.
    EXPECT_EQ(overlay->getNode()->getParent(), scene);
    EXPECT_EQ(overlay->getNode()->getLocalZOrder(), INT_MAX);
    EXPECT_EQ(overlay->getCurrentOpacity(), 255);

    // 2 s in all, the last half second fading.
    frames(16); // 1.7 s
    EXPECT_EQ(overlay->getCurrentText(), "first");
    // After 1.7 s there are 0.3 s left, so the opacity is about 255 * 0.3 / 0.5 = 153.
    EXPECT_GT(overlay->getCurrentOpacity(), 0);
    EXPECT_LT(overlay->getCurrentOpacity(), 255);
    frames(3); // past 2 s
    EXPECT_EQ(overlay->getCurrentText(), "second");
    // The step that ended the first toast only built the second, which joins the scene in the next
    // frame.
    EXPECT_EQ(scene->getChildrenCount(), 0u);

    frames(1);
    EXPECT_EQ(overlay->getNode()->getParent(), scene);
    frames(30); // 3.0 s of 3.5
    EXPECT_EQ(overlay->getCurrentText(), "second");
    // These bring the second toast to 37 frames, 3.7 s, past its 3.5 s; with the queue empty, no
    // node follows.
    frames(6);
    EXPECT_EQ(overlay->getCurrentText(), "");
    EXPECT_EQ(overlay->getNode(), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ToastTest, TrailingLineBreaksAddNoEmptyLines)
{
    host::ToastOverlay* overlay = host::ToastOverlay::getInstance();
    toast("Player 1's turn\n");
    toast("\n \n");
    EXPECT_EQ(overlay->getCurrentText(), "Player 1's turn");
    EXPECT_EQ(overlay->getQueuedCount(), 0u) << "nothing but line breaks is no toast";
    frames(1);
    ASSERT_NE(overlay->getNode(), nullptr);
    // One line: the box is the label's height and its padding, the text in its middle.
    engine::Label* label = nullptr;
    // The box has a background child as well, so the label is found by its type.
    for (engine::Node* child : overlay->getNode()->getChildren())
        if (auto* found = dynamic_cast<engine::Label*>(child))
            label = found;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLines().size(), 1u);
    EXPECT_FLOAT_EQ(label->getPosition().y, overlay->getNode()->getContentSize().height / 2);
}

TEST_F(ToastTest, ToastFollowsTheRunningScene)
{
    // A long toast, since it must outlast the three frames of this test.
    toastLong("moving");
    frames(1);
    engine::Scene* next = engine::Scene::create();
    engine::Director::getInstance()->replaceScene(next);
    frames(2);
    host::ToastOverlay* overlay = host::ToastOverlay::getInstance();
    ASSERT_NE(overlay->getNode(), nullptr);
    // The same toast has moved to the new scene instead of ending with the old one.
    EXPECT_EQ(overlay->getNode()->getParent(), next);
}

} // namespace

TEST_F(ToastTest, SharingShowsTheLinkInAToastAndOpensNothing)
{
    std::string record = m_dir + "record.txt";
    // A started opener would leave a record here instead of opening a page on the desktop.
    host::UrlOpener::setOpenerProgram(recordingOpener(record));
    goshare();
    frames(1);
    EXPECT_EQ(host::ToastOverlay::getInstance()->getCurrentText(), host::HostSettings::SHARE_URL);
    frames(5);
    EXPECT_FALSE(std::filesystem::exists(record));
}
