/*
 * Launches GameApplication against a fake host and checks which scene comes first, which
 * directories are searched and what is stored on the way. The real logo and agreement scenes are
 * replaced by empty ones that differ only in their tag. Later tests send the app to the background
 * and call the native entry points, many of which only queue work, so a frame has to run before
 * their effect can be checked. Screens are registered with the shared AppManager by plain pointer
 * and taken out again before they go out of scope.
 */
#include "app/tests/ShellFixture.h"

#include "app/GameApplication.h"
#include "app/LayerListener.h"
#include "app/NativeMethods.h"
#include "app/SaveData.h"

#include "engine/AudioEngine.h"
#include "engine/Scene.h"

#include <climits>

namespace {

// launch() returns -1 when no scene is running, so the tags must differ from that as well as from
// each other.
constexpr int LOGO_TAG = 101;
constexpr int AGREE_TAG = 102;

// Keeps the calls in order, so a test can check the sequence as well as a missing or repeated
// call.
class PauseRecorder : public LayerListener
{
public:
    void onResume() override { calls.push_back("resume"); }
    void onPause() override { calls.push_back("pause"); }
    std::vector<std::string> calls;
};

class GameApplicationTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The factories have to be replaced before launch, which calls one of them to make the
        // first scene.
        AppScenes::logo() = [] { return taggedScene(LOGO_TAG); };
        AppScenes::agree() = [] { return taggedScene(AGREE_TAG); };
        // The two tables give different names for the same key, so the name read back tells which
        // language file was loaded.
        writeStringPlist("raw/string_e.xml", {{"appname", "Pocket Pool"}});
        writeStringPlist("raw/string_k.xml", {{"appname", "KoreanPool"}});
    }

    static engine::Scene* taggedScene(int tag)
    {
        engine::Scene* scene = engine::Scene::create();
        scene->setTag(tag);
        return scene;
    }

    // Launches, applies the first scene and returns its tag.
    int launch(GameApplication& app)
    {
        // A fatal assertion cannot be used in a function that returns a value, so a failed launch
        // is reported here and the test goes on.
        EXPECT_TRUE(app.applicationDidFinishLaunching());
        frames(1);
        engine::Scene* running = director()->getRunningScene();
        return running ? running->getTag() : -1;
    }

    // Removes the test's own resource root so that expectations can be written as relative paths.
    // The rfind from position 0 matches only at the start, and a path outside the root is returned
    // whole.
    std::vector<std::string> searchPaths() const
    {
        std::vector<std::string> paths;
        std::string root = m_dir + "res/";
        for (const std::string& path : engine::FileUtils::getInstance()->getSearchPaths())
            paths.push_back(path.rfind(root, 0) == 0 ? path.substr(root.size()) : path);
        return paths;
    }
};

struct PathCase
{
    const char* language;
    std::vector<std::string> paths;
};

// Needs no shell fixture, since the function under test is static and is given the language as an
// argument.
class LanguageSearchPaths : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(LanguageSearchPaths, LanguageAddsItsDirectories)
{
    EXPECT_EQ(GameApplication::languageSearchPaths(GetParam().language), GetParam().paths) << GetParam().language;
}

// Korean and Japanese use their own directory alone; the others search the default one first and
// then their own. Case does not matter, and the region counts only to tell zh_CN from other
// Chinese. A language without pictures, such as nl, and an empty one both fall back to English.
INSTANTIATE_TEST_SUITE_P(Languages, LanguageSearchPaths,
                         ::testing::Values(PathCase{"ko_KR", {"gfx/pocket/kor"}}, PathCase{"ko", {"gfx/pocket/kor"}},
                                           PathCase{"ja", {"gfx/pocket/ja"}},
                                           PathCase{"zh_TW", {"gfx/pocket/default", "gfx/pocket/zh"}},
                                           PathCase{"zh_CN", {"gfx/pocket/default", "gfx/pocket/zh_cn"}},
                                           PathCase{"ZH_cn", {"gfx/pocket/default", "gfx/pocket/zh_cn"}},
                                           PathCase{"es", {"gfx/pocket/default", "gfx/pocket/es"}},
                                           PathCase{"TR", {"gfx/pocket/default", "gfx/pocket/tr"}},
                                           PathCase{"in", {"gfx/pocket/default", "gfx/pocket/in"}},
                                           PathCase{"en_US", {"gfx/pocket/default", "gfx/pocket/en"}},
                                           PathCase{"nl", {"gfx/pocket/default", "gfx/pocket/en"}},
                                           PathCase{"", {"gfx/pocket/default", "gfx/pocket/en"}}));

TEST(ResolutionDirectory, EveryScreenUsesTheSmallPictures)
{
    // The heights include 800 and 801, just at and just above the design height, to show that no
    // switch happens there.
    for (float height : {320.0f, 800.0f, 801.0f, 1280.0f, 2560.0f})
        EXPECT_STREQ(GameApplication::resolutionDirectory(height), "gfx/pocket/small") << height;
}

TEST_F(GameApplicationTest, EnglishDeviceStartsWithTheLogo)
{
    m_host->language = "en";
    m_host->country = "US";
    GameApplication app;
    EXPECT_EQ(launch(app), LOGO_TAG);
    EXPECT_TRUE(g_bAppInitEnd);
    // The resolution directory comes first, ahead of the ones for the language. The engine's list
    // has a trailing slash that languageSearchPaths does not return.
    EXPECT_EQ(searchPaths(), (std::vector<std::string>{"gfx/pocket/small/", "gfx/pocket/default/", "gfx/pocket/en/"}));
    EXPECT_EQ(director()->getDesignResolutionSize(), engine::Size(480, 800));
    EXPECT_FLOAT_EQ(director()->getContentScaleFactor(), 1.0f);
    EXPECT_EQ(AppManager::sharedAppManager()->getPlayCnt(), 1);
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey(AppManager::KEY_APP_NAME), "Pocket Pool");
    EXPECT_EQ(VarList::getInstance()->getSVR_VAR_Country(), "US");
}

TEST_F(GameApplicationTest, KoreanDeviceWithoutAgreementStartsWithTheAgreement)
{
    m_host->language = "ko";
    m_host->country = "KR";
    GameApplication app;
    EXPECT_EQ(launch(app), AGREE_TAG);
    EXPECT_TRUE(g_bAppInitEnd);
    EXPECT_EQ(searchPaths(), (std::vector<std::string>{"gfx/pocket/small/", "gfx/pocket/kor/"}));
    // The launch is counted on this way too, before the player has agreed to anything.
    EXPECT_EQ(AppManager::sharedAppManager()->getPlayCnt(), 1);
    // The name is stored only on the way through the logo.
    EXPECT_FALSE(engine::UserDefault::getInstance()->hasKey(AppManager::KEY_APP_NAME));
    EXPECT_STREQ(AppManager::sharedAppManager()->getstringData("appname"), "KoreanPool");
}

TEST_F(GameApplicationTest, KoreanDeviceThatAgreedStartsWithTheLogo)
{
    // The agreement and the old count must be stored before launch, which reads both. The count of
    // 4 then becomes 5.
    engine::UserDefault::getInstance()->setBoolForKey(AppManager::KEY_AGREE, true);
    engine::UserDefault::getInstance()->setIntegerForKey(AppManager::KEY_PLAY_COUNT, 4);
    m_host->language = "ko";
    GameApplication app;
    EXPECT_EQ(launch(app), LOGO_TAG);
    EXPECT_EQ(AppManager::sharedAppManager()->getPlayCnt(), 5);
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey(AppManager::KEY_APP_NAME), "KoreanPool");
}

TEST_F(GameApplicationTest, PlayCountStopsAtItsLimit)
{
    // One more would overflow an int, so the count has to stay where it is.
    engine::UserDefault::getInstance()->setIntegerForKey(AppManager::KEY_PLAY_COUNT, INT_MAX);
    m_host->language = "en";
    GameApplication app;
    EXPECT_EQ(launch(app), LOGO_TAG);
    EXPECT_EQ(AppManager::sharedAppManager()->getPlayCnt(), INT_MAX);
}

TEST_F(GameApplicationTest, BackgroundPausesEverythingAndOnlyTheHostResumesMusic)
{
    writeFile(resPath("mfx/theme.ogg"), "OggS");
    m_host->language = "en";
    GameApplication app;
    launch(app);
    PauseRecorder screen;
    AppManager* manager = AppManager::sharedAppManager();
    manager->setMainLayer(nullptr, &screen);
    // The track is asked for by its bare name, while the file written above lies under mfx.
    manager->playBackgroundTrack("theme.ogg");
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    ASSERT_TRUE(audio->isBackgroundMusicPlaying());

    // Going to the background stops the animation, the director and the music, and tells the
    // registered screen exactly once.
    app.applicationDidEnterBackground();
    EXPECT_TRUE(g_pauseApp);
    EXPECT_FALSE(director()->isAnimating());
    EXPECT_TRUE(director()->isPaused());
    EXPECT_TRUE(audio->isBackgroundMusicPaused());
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"pause"}));

    app.applicationWillEnterForeground();
    EXPECT_TRUE(director()->isAnimating());
    EXPECT_FALSE(director()->isPaused());
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"pause", "resume"}));
    // The music waits for the host's sound-resume call, which runs on the next frame.
    EXPECT_TRUE(audio->isBackgroundMusicPaused());
    // This frame runs the queued sound-resume call, which restarts the music; afterwards
    // g_pauseApp is false again.
    frames(1);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_FALSE(g_pauseApp);

    // Without a background pause it does nothing.
    audio->pauseBackgroundMusic();
    // The music was paused directly this time and g_pauseApp is false, so the call must leave it
    // paused.
    NativeSetSoundResume();
    frames(1);
    EXPECT_TRUE(audio->isBackgroundMusicPaused());
    // The recorder lives on this test's stack, so the shared manager must let go of it before the
    // test returns.
    manager->setMainLayer(nullptr, nullptr);
}

TEST_F(GameApplicationTest, HostEntryPointsRunOnTheMainThread)
{
    m_host->language = "en";
    GameApplication app;
    launch(app);
    AppManager* manager = AppManager::sharedAppManager();
    PauseRecorder screen;
    manager->setMainLayer(nullptr, &screen);

    std::thread host([] {
        NativeSetSoundMuteOn();
        NativeSetPause();
        NativeSetCloudReset(true);
    });
    // Joining first makes sure all three calls have returned. Sound still on and no pause recorded
    // then mean that the work was queued for the main thread, not done on the caller's.
    host.join();
    EXPECT_TRUE(manager->getSoundOn());
    EXPECT_TRUE(screen.calls.empty());
    frames(1);
    // One mute call turns off both sound effects and music, and the call below turns both on
    // again.
    EXPECT_FALSE(manager->getSoundOn());
    EXPECT_FALSE(manager->getMusicOn());
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"pause"}));
    EXPECT_TRUE(NativeGetCloudReset());

    // Called from the main thread this time, and a frame is still run before the result is
    // checked.
    NativeSetSoundMuteOff();
    frames(1);
    EXPECT_TRUE(manager->getSoundOn());
    EXPECT_TRUE(manager->getMusicOn());

    NativeGoEnd();
    frames(2);
    EXPECT_TRUE(director()->isEnded());
    manager->setMainLayer(nullptr, nullptr);
}

TEST_F(GameApplicationTest, PauseBeforeAnySceneDoesNothing)
{
    AppManager* manager = AppManager::sharedAppManager();
    PauseRecorder screen;
    manager->setMainLayer(nullptr, &screen);
    director();
    // A screen is registered but no scene is running, so the queued pause must not reach it.
    NativeSetPause();
    frames(1);
    EXPECT_TRUE(screen.calls.empty());
    manager->setMainLayer(nullptr, nullptr);
}

TEST_F(GameApplicationTest, HostCanAskForTheAgreementScene)
{
    m_host->language = "en";
    GameApplication app;
    EXPECT_EQ(launch(app), LOGO_TAG);
    AppManager* manager = AppManager::sharedAppManager();
    // The check before the host has asked is the control: it must leave the logo in place, so the
    // later change is due to NativeContinueGame.
    manager->checkAndroidAgree(0.0f);
    frames(1);
    EXPECT_EQ(director()->getRunningScene()->getTag(), LOGO_TAG);

    NativeContinueGame(true);
    // No frame runs between the host's request and this check; the one after it lets the director
    // change scenes.
    manager->checkAndroidAgree(0.0f);
    frames(1);
    EXPECT_EQ(director()->getRunningScene()->getTag(), AGREE_TAG);
}

} // namespace

namespace {

TEST_F(GameApplicationTest, ServicesUseTheManagersClockAndTheHostsGameService)
{
    // Constructing the application is enough to connect the service hooks; it is not launched in
    // this test.
    GameApplication app(*m_host);
    m_host->gameServiceReply = [](const std::string&) { return std::string("{\"ret_code\": \"0\"}"); };
    // A reference, not a copy, so commands sent later show up in it.
    const std::vector<std::string>& seen = m_host->gameCommands;
    // Before the manager exists: the device clock shifted by nine hours.
    int64_t early = ServiceHooks::get().appTimeMs();
    int64_t expected = (static_cast<int64_t>(std::time(nullptr)) + AppManager::CLOCK_SHIFT_S) * 1000;
    // Both sides read the device clock separately, so two seconds of difference are allowed.
    EXPECT_NEAR(static_cast<double>(early), static_cast<double>(expected), 2000.0);

    AppManager* manager = AppManager::sharedAppManager();
    manager->setSvrTimeMs(1000);
    manager->tick(0.5f);
    // The 1000 seconds set above read as 1000000 milliseconds, and a tick of half a second does
    // not move them.
    EXPECT_EQ(ServiceHooks::get().appTimeMs(), 1000000);

    manager->getSaveData()->setWin(3);
    // Changing and sending are separate commands to the game service: each call adds exactly one,
    // and this one does not send the saved data by itself.
    manager->setMyWinLose();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find("changejavadata"), std::string::npos);
    manager->sendMyWinLose();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[1].find("sendsavedata"), std::string::npos);
}

} // namespace
