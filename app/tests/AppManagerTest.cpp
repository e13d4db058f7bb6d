/*
 * Exercises AppManager through its singleton: settings, save record, sounds, string tables, clock,
 * download list and match choice. Tests of what the manager reads at creation write their files
 * before the first sharedAppManager call, because that call does the loading. Tests of what it
 * stores look at the file itself or reload UserDefault from disk, so that a value held only in
 * memory would not pass. The save file and the download list are scrambled by XOR with
 * build::FILE_XOR_MASK, which the tests apply by hand to write or read them.
 */
#include "app/tests/ShellFixture.h"

#include "app/BuildConstants.h"
#include "app/PlayerDataInfo.h"
#include "app/SaveData.h"

#include "engine/AudioEngine.h"

namespace {

using AppManagerTest = ShellFixture;

TEST_F(AppManagerTest, EmptySettingsStoreGivesTheDefaults)
{
    AppManager* manager = AppManager::sharedAppManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->getMusicOn());
    EXPECT_TRUE(manager->getSoundOn());
    EXPECT_FALSE(manager->getAgree());
    EXPECT_FALSE(manager->getCloudRest());
    EXPECT_FALSE(manager->getAchivRegistered(3));
    EXPECT_EQ(manager->getPlayCnt(), 0);
    EXPECT_FALSE(manager->getReviewClicked());
    EXPECT_EQ(manager->getReviewPlayCnt(), 0);
    // Set on at every start.
    EXPECT_TRUE(manager->getYoutubeShowOn());
    EXPECT_FALSE(manager->signedIn);
    EXPECT_FALSE(manager->loginInvited);
    EXPECT_FALSE(*manager->firstBreak);
    // No save file: a new record.
    EXPECT_EQ(manager->getSaveData()->getHeartCnt(), 30);
    EXPECT_EQ(manager->getMyInfo()->winCount, 0);
}

TEST_F(AppManagerTest, SettersReachTheStoreFileAtOnce)
{
    AppManager* manager = AppManager::sharedAppManager();
    manager->setSoundOn(false);
    manager->setAgree(true);
    manager->setPlayCnt(7);
    manager->setAchivRegistered(12, true);
    // Read without a flush call in between, so the setters themselves must have written the file.
    std::string stored = readFile(dataPath(engine::UserDefault::FILE_NAME));
    EXPECT_NE(stored.find("snd_on"), std::string::npos);
    EXPECT_NE(stored.find("USERACHIV12"), std::string::npos);

    // A fresh store reading the same file sees the values.
    engine::UserDefault::getInstance()->reloadFromPath(dataPath(engine::UserDefault::FILE_NAME));
    EXPECT_FALSE(manager->getSoundOn());
    EXPECT_TRUE(manager->getAgree());
    EXPECT_EQ(manager->getPlayCnt(), 7);
    EXPECT_TRUE(manager->getAchivRegistered(12));
    // USERACHIV1 is a prefix of the stored USERACHIV12, so this also shows that keys are compared
    // whole.
    EXPECT_FALSE(manager->getAchivRegistered(1));
}

TEST_F(AppManagerTest, SingletonIsCreatedOnceAndStaysGoneAfterPurge)
{
    AppManager* manager = AppManager::sharedAppManager();
    EXPECT_EQ(AppManager::sharedAppManager(), manager);
    AppManager::purgeSharedAppManager();
    // After a purge the getter returns null rather than a new manager, unlike
    // VarList::getInstance. Code that can run during shutdown has to allow for that.
    EXPECT_EQ(AppManager::sharedAppManager(), nullptr);
    EXPECT_EQ(AppManager::sharedAppManagerIfExists(), nullptr);
    AppManager::purgeSharedAppManager(); // nothing left to purge
}

TEST_F(AppManagerTest, SaveFileCountsReachMyRecord)
{
    SaveData saved;
    saved.setWin(5);
    saved.setLose(2);
    std::string bytes = saved.toJsonStr();
    // XOR with a fixed mask undoes itself, so this same loop serves for scrambling and for
    // unscrambling.
    for (char& c : bytes)
        c = static_cast<char>(static_cast<unsigned char>(c) ^ build::FILE_XOR_MASK);
    writeFile(dataPath("rerozor.ura"), bytes);

    AppManager* manager = AppManager::sharedAppManager();
    EXPECT_EQ(manager->getSaveData()->getWin(), 5);
    // The counts are checked in the player info too, which has to be filled from the loaded save
    // data.
    EXPECT_EQ(manager->getMyInfo()->winCount, 5);
    EXPECT_EQ(manager->getMyInfo()->loseCount, 2);
}

class AppManagerSoundTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the files below are written through the fixture's
        // paths. The list holds bare file names, while the files sit under mfx/, the prefix the
        // tests expect in the audio engine. Four bytes are enough content, as no test here depends
        // on decoded sound.
        ShellFixture::SetUp();
        writeStringPlist("raw/SoundEffects.plist", {{"BTN_CLICK", "btn_click.wav"}, {"WIN", "win.wav"}});
        writeFile(resPath("mfx/btn_click.wav"), "RIFF");
        writeFile(resPath("mfx/win.wav"), "RIFF");
    }
};

TEST_F(AppManagerSoundTest, EffectsArePreloadedAndPlayedByKey)
{
    AppManager* manager = AppManager::sharedAppManager();
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    EXPECT_TRUE(audio->isEffectPreloaded("mfx/btn_click.wav"));
    EXPECT_TRUE(audio->isEffectPreloaded("mfx/win.wav"));

    unsigned int id = manager->playSoundEffect("BTN_CLICK");
    // An id of 0 means that nothing was played.
    EXPECT_NE(id, 0u);
    EXPECT_EQ(audio->getLastPlayedEffect(), "mfx/btn_click.wav");
}

TEST_F(AppManagerSoundTest, NothingPlaysWithSoundOffOrAnUnknownKey)
{
    AppManager* manager = AppManager::sharedAppManager();
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // Comparing the play count as well catches a sound that is played although the call returns 0.
    unsigned int before = audio->getPlayedEffectCount();

    EXPECT_EQ(manager->playSoundEffect("NOT_A_SOUND"), 0u);
    EXPECT_EQ(manager->playSoundEffect(nullptr), 0u);
    manager->setSoundOn(false);
    EXPECT_EQ(manager->playSoundEffect("BTN_CLICK"), 0u);
    EXPECT_EQ(audio->getPlayedEffectCount(), before);

    // Playing again after switching back on shows that the refusal above came from the setting and
    // not from a missing sound.
    manager->setSoundOn(true);
    EXPECT_NE(manager->playSoundEffect("BTN_CLICK"), 0u);
}

TEST_F(AppManagerTest, MissingSoundListLeavesEveryKeyUnplayable)
{
    // The plain fixture writes no sound list, so soundLoad reports failure and a key known to the
    // other fixture finds nothing. The lookup must cope with an empty table.
    AppManager* manager = AppManager::sharedAppManager();
    EXPECT_FALSE(manager->soundLoad());
    EXPECT_EQ(manager->playSoundEffect("BTN_CLICK"), 0u);
}

TEST_F(AppManagerSoundTest, BackgroundTrackLoopsOnlyWithMusicOn)
{
    AppManager* manager = AppManager::sharedAppManager();
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // The same track is requested with music off and then on, so the switch is the only difference
    // between silence and play. A request made while music is off is not expected to start by
    // itself later.
    manager->setMusicOn(false);
    manager->playBackgroundTrack("win.wav");
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    manager->setMusicOn(true);
    manager->playBackgroundTrack("win.wav");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio->isBackgroundMusicLooping());
    manager->stopBackgroundTrack();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // Switching music off silences a track already playing.
    manager->playBackgroundTrack("win.wav");
    manager->setMusicOn(false);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

struct LanguageCase
{
    const char* language;
    const char* file;
};

class StringTableChoice : public ::testing::TestWithParam<LanguageCase>
{
};

TEST_P(StringTableChoice, LanguagePicksItsTable)
{
    // The function is static and needs no manager, so these cases run without the shell fixture.
    EXPECT_STREQ(AppManager::stringTableFileForLanguage(GetParam().language), GetParam().file);
}

// KO_kr and ZH_cn show that case is ignored. The region matters for Chinese: zh_CN has its own
// table, while zh_TW and plain zh share another. A language without a table, a single letter and
// an empty string all end at raw/string_e.xml.
INSTANTIATE_TEST_SUITE_P(
    Languages, StringTableChoice,
    ::testing::Values(LanguageCase{"ko", "raw/string_k.xml"}, LanguageCase{"KO_kr", "raw/string_k.xml"},
                      LanguageCase{"ja", "raw/string_j.xml"}, LanguageCase{"zh_CN", "raw/string_zh_cn.xml"},
                      LanguageCase{"ZH_cn", "raw/string_zh_cn.xml"}, LanguageCase{"zh_TW", "raw/string_zh.xml"},
                      LanguageCase{"zh", "raw/string_zh.xml"}, LanguageCase{"tr", "raw/string_tr.xml"},
                      LanguageCase{"in", "raw/string_in.xml"}, LanguageCase{"nl", "raw/string_e.xml"},
                      LanguageCase{"k", "raw/string_e.xml"}, LanguageCase{"", "raw/string_e.xml"}));

TEST_F(AppManagerTest, StringTableOfTheDeviceLanguageIsLoaded)
{
    writeStringPlist("raw/string_e.xml", {{"appname", "Pocket Pool"}});
    writeStringPlist("raw/string_k.xml", {{"appname", "KoreanName"}, {"quitMessage", "Quit?|Really"}});
    // Set before the manager exists, because the table is chosen when it is created. Both tables
    // define appname, so the Korean text proves which one was loaded. The '|' in quitMessage has
    // to come through unchanged.
    m_host->language = "ko";

    AppManager* manager = AppManager::sharedAppManager();
    EXPECT_STREQ(manager->getstringData("appname"), "KoreanName");
    EXPECT_STREQ(manager->getstringData("quitMessage"), "Quit?|Really");
    // Missing keys give an empty, valid string.
    const char* missing = manager->getstringData("no_such_key");
    ASSERT_NE(missing, nullptr);
    EXPECT_STREQ(missing, "");
    EXPECT_STREQ(manager->getstringData(nullptr), "");
}

TEST_F(AppManagerTest, MissingStringTableGivesEmptyStrings)
{
    AppManager* manager = AppManager::sharedAppManager();
    EXPECT_STREQ(manager->getstringData("appname"), "");
    // A repeated load reports the missing table by its result, while lookups go on returning empty
    // strings.
    EXPECT_FALSE(manager->stringLoad());
}

TEST_F(AppManagerTest, OneOffLookupInAnotherFile)
{
    writeStringPlist("raw/other.xml", {{"greeting", "hello"}});
    AppManager* manager = AppManager::sharedAppManager();
    // The two-argument form takes the file first and then the key. No table for the device
    // language is written here, so the lookup cannot depend on one.
    EXPECT_STREQ(manager->getstringData("raw/other.xml", "greeting"), "hello");
    EXPECT_STREQ(manager->getstringData("raw/other.xml", "missing"), "");
    EXPECT_STREQ(manager->getstringData("raw/absent.xml", "greeting"), "");
}

TEST_F(AppManagerTest, ClockKeepsTheMillisecondFractionsOfEveryFrame)
{
    AppManager* manager = AppManager::sharedAppManager();
    // The setter takes seconds although the getter gives milliseconds: 1000000 reads back as
    // 1000000000.
    manager->setSvrTimeMs(1000000);
    // A frame lasts about 16.67 ms. Cutting each one to whole milliseconds would add 60 times 16,
    // or 960, instead of the 1000 expected.
    for (int i = 0; i < 60; ++i)
        manager->tick(1.0f / 60.0f);
    EXPECT_EQ(manager->getSvrTimeMs(), 1000000LL * 1000 + 1000);

    // Uneven frames add up too.
    manager->setSvrTimeMs(0);
    // Each step is 0.4 ms, so a clock that dropped fractions would never move. A thousand steps
    // must add 400 ms.
    for (int i = 0; i < 1000; ++i)
        manager->tick(0.0004f);
    EXPECT_EQ(manager->getSvrTimeMs(), 400);
    // A negative frame time must not turn the clock back.
    manager->tick(-1.0f);
    EXPECT_EQ(manager->getSvrTimeMs(), 400);
}

TEST_F(AppManagerTest, ClockBreaksDownTheServerTime)
{
    AppManager* manager = AppManager::sharedAppManager();
    // 2000-02-29 12:00:00
    manager->setSvrTimeMs(951825600);
    // 951825600 seconds are 11016 days and 12 hours after the start of 1970. The date tests the
    // leap day of a century year divisible by 400, and month 1 is February because months count
    // from 0.
    _timeData t = manager->getTime();
    EXPECT_EQ(t.year, 2000);
    EXPECT_EQ(t.month, 1);
    EXPECT_EQ(t.day, 29);
    EXPECT_EQ(t.hour, 12);
}

TEST_F(AppManagerTest, ClockRunsWithTheFrames)
{
    AppManager* manager = AppManager::sharedAppManager();
    manager->setSvrTimeMs(0);
    // Nothing calls tick directly here, so the clock must be driven by the frame loop. The
    // expected 2000 ms for 120 frames has a margin of 20 ms, a little more than one frame.
    frames(120);
    EXPECT_NEAR(static_cast<double>(manager->getSvrTimeMs()), 2000.0, 20.0);
}

TEST_F(AppManagerTest, StartClockIsDeviceTimePlusNineHours)
{
    // Taken before the manager is created, so it is a lower bound for the start clock. The two
    // seconds allowed above it cover the start itself and the rounding of time() to whole seconds.
    int64_t before = (static_cast<int64_t>(std::time(nullptr)) + AppManager::CLOCK_SHIFT_S) * 1000;
    AppManager* manager = AppManager::sharedAppManager();
    EXPECT_GE(manager->getSvrTimeMs(), before);
    EXPECT_LE(manager->getSvrTimeMs(), before + 2000);
}

TEST_F(AppManagerTest, DownloadListIsScrambledAndDeletedWithTheManager)
{
    writeFile(dataPath("notice_a.png"), "a");
    writeFile(dataPath("notice_b.png"), "b");
    // This file is never added to the list, so it must survive the purge that deletes the other
    // two.
    writeFile(dataPath("keep.png"), "k");
    AppManager* manager = AppManager::sharedAppManager();
    manager->addDownImgFiles("notice_a.png");
    manager->addDownImgFiles("notice_b.png");

    std::string stored = readFile(dataPath(AppManager::DOWNLOAD_LIST_FILE));
    std::string plain = stored;
    for (char& c : plain)
        c = static_cast<char>(static_cast<unsigned char>(c) ^ build::FILE_XOR_MASK);
    // Each name is followed by a comma, the last one too, which is why a name containing a comma
    // cannot be recorded.
    EXPECT_EQ(plain, "notice_a.png,notice_b.png,");
    // The names must not be readable in the raw file.
    EXPECT_EQ(stored.find("notice"), std::string::npos);

    // Purging is what deletes the listed downloads, and the list goes with them.
    AppManager::purgeSharedAppManager();
    EXPECT_FALSE(exists(dataPath("notice_a.png")));
    EXPECT_FALSE(exists(dataPath("notice_b.png")));
    EXPECT_FALSE(exists(dataPath(AppManager::DOWNLOAD_LIST_FILE)));
    EXPECT_TRUE(exists(dataPath("keep.png")));
}

TEST_F(AppManagerTest, DownloadListNeverDeletesOutsideTheDataFolder)
{
    writeFile(m_dir + "outside.png", "o");
    writeFile(m_dir + "data/sub/inner.png", "i");
    writeFile(dataPath("listed.png"), "l");
    // A list altered on disk: names that climb out, have separators, or are empty.
    std::string plain = "../outside.png,sub/inner.png,..,,listed.png,sub\\inner.png,";
    // Writing the list directly bypasses the name check in addDownImgFiles, so the deleting side
    // has to check again. The good name stands between bad ones to show that a bad entry is
    // skipped and does not end the pass.
    for (char& c : plain)
        c = static_cast<char>(static_cast<unsigned char>(c) ^ build::FILE_XOR_MASK);
    writeFile(dataPath(AppManager::DOWNLOAD_LIST_FILE), plain);

    AppManager* manager = AppManager::sharedAppManager();
    manager->checkDownImgFiles();
    EXPECT_TRUE(exists(m_dir + "outside.png"));
    EXPECT_TRUE(exists(m_dir + "data/sub/inner.png"));
    EXPECT_FALSE(exists(dataPath("listed.png")));
    EXPECT_FALSE(exists(dataPath(AppManager::DOWNLOAD_LIST_FILE)));
}

TEST_F(AppManagerTest, DownloadListNeverDeletesTheGamesOwnFiles)
{
    AppManager* manager = AppManager::sharedAppManager();
    // Saving creates rerozor.ura, and the setting with its flush creates UserDefault.xml. The
    // device_id file is written by hand.
    manager->saveSaveData();
    engine::UserDefault::getInstance()->setIntegerForKey("x", 1);
    engine::UserDefault::getInstance()->flush();
    writeFile(dataPath("device_id"), "0123456789abcdef0123456789abcdef\n");
    writeFile(dataPath("listed.png"), "l");
    // Confirms that the files are there first; otherwise a file that was never made would look
    // like one wrongly deleted.
    for (const char* name : {"rerozor.ura", "UserDefault.xml", "device_id"})
        ASSERT_TRUE(exists(dataPath(name))) << name;
    // A damaged list that names them (and a download beside them).
    std::string plain = "rerozor.ura,UserDefault.xml,device_id,listed.png,kdownlist.lst,";
    for (char& c : plain)
        c = static_cast<char>(static_cast<unsigned char>(c) ^ build::FILE_XOR_MASK);
    writeFile(dataPath(AppManager::DOWNLOAD_LIST_FILE), plain);

    AppManager::purgeSharedAppManager();
    // The list is plain about these names and they have no path parts, so only a check against the
    // game's own file names can keep them.
    for (const char* name : {"rerozor.ura", "UserDefault.xml", "device_id"})
        EXPECT_TRUE(exists(dataPath(name))) << name;
    EXPECT_FALSE(exists(dataPath("listed.png")));
    EXPECT_FALSE(exists(dataPath(AppManager::DOWNLOAD_LIST_FILE)));
}

TEST_F(AppManagerTest, StartRemovesStaleTemporariesOfTheGamesFilesOnly)
{
    // A stale name is one of the game's file names followed by ".tmp" and exactly six characters.
    const char* stale[] = {"rerozor.ura.tmpAb12Cd", "UserDefault.xml.tmpXXXXXX", "device_id.tmp000000",
                           "kdownlist.lst.tmpzzzzzz"};
    // Each of these misses the pattern in one way: no suffix at all, a file that is not the
    // game's, four characters instead of six, an extension after the six, or nothing after ".tmp".
    const char* kept[] = {"rerozor.ura", "notice.png.tmpAb12Cd", "rerozor.ura.tmpAb12", "rerozor.ura.tmpAb12Cd.png",
                          "rerozor.ura.tmp"};
    for (const char* name : stale)
        writeFile(dataPath(name), "half");
    for (const char* name : kept)
        writeFile(dataPath(name), "keep");
    // Creating the manager does the cleaning, so the files have to be in place before this call.
    AppManager::sharedAppManager();
    for (const char* name : stale)
        EXPECT_FALSE(exists(dataPath(name))) << name;
    for (const char* name : kept)
        EXPECT_TRUE(exists(dataPath(name))) << name;
}

TEST_F(AppManagerTest, UnsafeNamesAreNotRecorded)
{
    AppManager* manager = AppManager::sharedAppManager();
    // Besides paths and empty names this refuses a comma, which would split the entry in two, and
    // the game's own files with their temporaries, which the later clean-up would otherwise be
    // asked to delete.
    for (const char* name : {"", "../x.png", "a/b.png", "a,b.png", "..", "rerozor.ura", "UserDefault.xml", "device_id",
                             "kdownlist.lst", "rerozor.ura.tmpAb12Cd"})
        manager->addDownImgFiles(name);
    EXPECT_FALSE(exists(dataPath(AppManager::DOWNLOAD_LIST_FILE)));
    // A good name after the refused ones creates the list, so its absence above was due to the
    // names.
    manager->addDownImgFiles("fine.png");
    EXPECT_TRUE(exists(dataPath(AppManager::DOWNLOAD_LIST_FILE)));
}

TEST_F(AppManagerTest, PlainFileNames)
{
    struct Case
    {
        const char* name;
        bool plain;
    } cases[] = {{"a.png", true}, {"notice_01.jpg", true}, {"", false},     {".", false},    {"..", false},
                 {"../a", false}, {"a/b", false},          {"a\\b", false}, {"/etc", false}, {"x..y", false}};
    // "x..y" is refused although it has no separator: two dots in a row are enough, wherever they
    // stand.
    for (const Case& c : cases)
        EXPECT_EQ(AppManager::isPlainFileName(c.name), c.plain) << c.name;
}

TEST_F(AppManagerTest, TheChooserPickIsRememberedAcrossAStoreReload)
{
    AppManager* manager = AppManager::sharedAppManager();
    // Nothing chosen yet: a friend, 8-ball.
    EXPECT_EQ(manager->getMatchChoice(), MatchChoice());
    // A friend has no computer level, which is reported as -1; the hard computer opponent below
    // gives 2.
    EXPECT_EQ(manager->getMatchChoice().computerLevel(), -1);

    MatchChoice hard9;
    hard9.opponent = OPPONENT_COMPUTER_HARD;
    hard9.gameKind = MatchChoice::GAME_9_BALL;
    manager->setMatchChoice(hard9);
    engine::UserDefault::getInstance()->reloadFromPath(dataPath(engine::UserDefault::FILE_NAME));
    EXPECT_EQ(manager->getMatchChoice(), hard9);
    EXPECT_EQ(manager->getMatchChoice().computerLevel(), 2);

    // A pick out of range is not stored; the last good one stays.
    MatchChoice bad;
    // OPPONENT_COUNT is used as a value outside the valid opponents, and 2 is outside the game
    // kinds, so neither half of this pick can be stored.
    bad.opponent = OPPONENT_COUNT;
    bad.gameKind = 2;
    manager->setMatchChoice(bad);
    EXPECT_EQ(manager->getMatchChoice(), hard9);
}

TEST_F(AppManagerTest, ADamagedChooserSettingReadsAsItsDefault)
{
    // In the first case opponent 7 is replaced while game 1 survives as 9-ball; the second does
    // the reverse. Later cases use text where a number belongs, a number too large for an int, and
    // a file cut off in the middle of a tag.
    struct Case
    {
        const char* file;
        int opponent;
        int gameKind;
    } cases[] = {
        // Each half falls back on its own.
        {"<userDefaultRoot><item key=\"match_opponent\">7</item><item key=\"match_game\">1</item></userDefaultRoot>",
         OPPONENT_FRIEND, MatchChoice::GAME_9_BALL},
        {"<userDefaultRoot><item key=\"match_opponent\">2</item><item key=\"match_game\">-1</item></userDefaultRoot>",
         OPPONENT_COMPUTER_MEDIUM, MatchChoice::GAME_8_BALL},
        {"<userDefaultRoot><item key=\"match_opponent\">hard</item><item key=\"match_game\">9</item>"
         "</userDefaultRoot>",
         OPPONENT_FRIEND, MatchChoice::GAME_8_BALL},
        {"<userDefaultRoot><item key=\"match_opponent\">99999999999</item></userDefaultRoot>", OPPONENT_FRIEND,
         MatchChoice::GAME_8_BALL},
        // A file that does not parse at all.
        {"\x01\x02<userDefaultRoot><item key=\"match_opp", OPPONENT_FRIEND, MatchChoice::GAME_8_BALL},
    };
    AppManager* manager = AppManager::sharedAppManager();
    for (const Case& c : cases) {
        writeFile(dataPath(engine::UserDefault::FILE_NAME), c.file);
        // One manager serves all cases, so getMatchChoice has to read the reloaded store each time
        // rather than a remembered pick.
        engine::UserDefault::getInstance()->reloadFromPath(dataPath(engine::UserDefault::FILE_NAME));
        const MatchChoice choice = manager->getMatchChoice();
        EXPECT_EQ(choice.opponent, c.opponent) << c.file;
        EXPECT_EQ(choice.gameKind, c.gameKind) << c.file;
    }
    // And the next pick writes a good file again.
    MatchChoice easy;
    easy.opponent = OPPONENT_COMPUTER_EASY;
    // The store was last loaded from the unparsable file, so this shows that saving a pick still
    // works from that state.
    manager->setMatchChoice(easy);
    engine::UserDefault::getInstance()->reloadFromPath(dataPath(engine::UserDefault::FILE_NAME));
    EXPECT_EQ(manager->getMatchChoice(), easy);
}

} // namespace
