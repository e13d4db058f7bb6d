/*
 * Holds the app's shared state: the two players' infos, the save data, the user settings and a
 * millisecond clock. A single instance is made on the first sharedAppManager() call; its
 * constructor schedules the timers and init() then loads the data. Settings are not cached here:
 * getters read UserDefault, and setters write to it and flush. The clock starts from the system
 * time, moves on with tick() and is turned into calendar fields on request. Purging the instance
 * stops its timers and releases what it holds.
 */
#include "app/AppManager.h"

#include "app/AppScenes.h"
#include "app/AppFlags.h"
#include "app/GameFiles.h"
#include "app/PlayerDataInfo.h"
#include "app/SaveData.h"
#include "app/SaveDataFile.h"
#include "app/VarList.h"
#include "app/WinLoseReport.h"
#include "app/utils.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scheduler.h"
#include "engine/UserDefault.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

AppManager* s_sharedAppManager = nullptr;
// Kept apart from the pointer so that a purged manager is not made again by a late caller:
// sharedAppManager() then returns null until resetSingleton() sets this back to true.
bool s_firstCall = true;

constexpr const char* TICK_KEY = "AppManager::tick";
constexpr const char* MESSAGE_KEY = "AppManager::gameMessageTimer";
constexpr const char* AGREE_CHECK_KEY = "AppManager::checkAndroidAgree";

engine::UserDefault* settings()
{
    return engine::UserDefault::getInstance();
}

std::string numberedKey(const char* format, int number)
{
    char key[64] = {};
    // Longer keys are cut to 63 characters, so a format must keep its number within that length.
    std::snprintf(key, sizeof key, format, number);
    return key;
}

std::string achievementKey(int achievement)
{
    return numberedKey(AppManager::KEY_ACHIEVEMENT_FORMAT, achievement);
}

} // namespace

AppManager* AppManager::sharedAppManager()
{
    if (s_firstCall) {
        if (!s_sharedAppManager) {
            // The pointer is set before init() runs, so code called from init() that asks for the
            // manager gets this instance and does not start a second one.
            s_sharedAppManager = new AppManager();
            s_sharedAppManager->init();
        }
        s_firstCall = false;
    }
    return s_sharedAppManager;
}

AppManager* AppManager::sharedAppManagerIfExists()
{
    return s_sharedAppManager;
}

void AppManager::purgeSharedAppManager()
{
    if (!s_sharedAppManager)
        return;
    AppManager* manager = s_sharedAppManager;
    // Cleared before the release, so that code run by the destructor finds no manager instead of
    // one half destroyed.
    s_sharedAppManager = nullptr;
    manager->release();
}

void AppManager::resetSingleton()
{
    purgeSharedAppManager();
    s_firstCall = true;
}

AppManager::AppManager()
{
    m_saveData = new SaveData();
    firstBreak = new bool(false);
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    // Both callbacks capture `this`, so they must not outlive the manager; the destructor
    // unschedules them by this same target.
    scheduler->schedule([this](float dt) { tick(dt); }, this, 1.0f / 60.0f, false, TICK_KEY);
    scheduler->schedule([this](float dt) { gameMessageTimer(dt); }, this, GAME_MESSAGE_INTERVAL, false, MESSAGE_KEY);
}

void AppManager::init()
{
    playPaused = false;
    // A write killed half-way leaves its temporary beside the file.
    GameFiles::removeStaleTemporaries();
    setSvrTimeMs(static_cast<int>(std::time(nullptr) + CLOCK_SHIFT_S));

    VarList::getInstance()->setInitVar();

    // Retained here and released in the destructor. Both infos must exist before the win and lose
    // counts are copied below.
    m_myInfo = PlayerDataInfo::create();
    m_myInfo->retain();
    m_oppInfo = PlayerDataInfo::create();
    m_oppInfo->retain();
    m_listeners.clear();
    m_listeners.push_back(this);

    soundLoad();
    stringLoad();
    utils::srand();

    crossButtonOn = false;
    loginInvited = false;
    invited = false;
    titleShowing = false;
    playShowing = false;
    signedIn = false;
    roomPending = false;

    // Has to come before the two copies, which would otherwise take the counts of save data not
    // yet loaded.
    loadSaveData();
    m_myInfo->winCount = m_saveData->getWin();
    m_myInfo->loseCount = m_saveData->getLose();

    // Written at each init(), so a false stored earlier does not last past the next launch.
    setYoutubeShowOn(true);
}

AppManager::~AppManager()
{
    checkDownImgFiles();
    soundUnLoad();
    removeVxPlayGameListener(this);
    engine::releaseAndClear(m_oppInfo);
    engine::releaseAndClear(m_myInfo);
    // Asks only for an existing director, so that a manager destroyed late in the shutdown does
    // not create a new one.
    if (engine::Director* director = engine::Director::getInstanceIfExists())
        director->getScheduler()->unscheduleAllForTarget(this);
    {
        // The queue is cleared under its mutex; the inner scope gives the lock back before the
        // deletes below.
        std::lock_guard<std::mutex> lock(s_queueMutex);
        s_vxPlayGameMessageArr.clear();
    }
    delete m_saveData;
    delete firstBreak;
}

// --- Settings ---

bool AppManager::getMusicOn() const
{
    return settings()->getBoolForKey(KEY_MUSIC_ON, true);
}
void AppManager::setMusicOn(bool on)
{
    settings()->setBoolForKey(KEY_MUSIC_ON, on);
    settings()->flush();
    // Switched on, the music starts again where a scene asks for it.
    if (!on)
        stopBackgroundTrack();
}
bool AppManager::getSoundOn() const
{
    return settings()->getBoolForKey(KEY_SOUND_ON, true);
}
void AppManager::setSoundOn(bool on)
{
    settings()->setBoolForKey(KEY_SOUND_ON, on);
    settings()->flush();
}
bool AppManager::getAgree() const
{
    return settings()->getBoolForKey(KEY_AGREE, false);
}
void AppManager::setAgree(bool agreed)
{
    settings()->setBoolForKey(KEY_AGREE, agreed);
    settings()->flush();
}
bool AppManager::getCloudRest() const
{
    return settings()->getBoolForKey(KEY_CLOUD_RESET, false);
}
void AppManager::setCloudRest(bool on)
{
    settings()->setBoolForKey(KEY_CLOUD_RESET, on);
    settings()->flush();
}

bool AppManager::getAchivRegistered(int achievement) const
{
    return settings()->getBoolForKey(achievementKey(achievement), false);
}

void AppManager::setAchivRegistered(int achievement, bool registered)
{
    settings()->setBoolForKey(achievementKey(achievement), registered);
    settings()->flush();
}

int AppManager::getPlayCnt() const
{
    return settings()->getIntegerForKey(KEY_PLAY_COUNT, 0);
}
void AppManager::setPlayCnt(int count)
{
    settings()->setIntegerForKey(KEY_PLAY_COUNT, count);
    settings()->flush();
}
bool AppManager::getReviewClicked() const
{
    return settings()->getBoolForKey(KEY_REVIEW_CLICKED, false);
}

void AppManager::setReviewClicked(bool clicked)
{
    settings()->setBoolForKey(KEY_REVIEW_CLICKED, clicked);
    settings()->flush();
}

bool AppManager::getYoutubeShowOn() const
{
    return settings()->getBoolForKey(KEY_YOUTUBE_SHOWN, false);
}
void AppManager::setYoutubeShowOn(bool on)
{
    settings()->setBoolForKey(KEY_YOUTUBE_SHOWN, on);
    settings()->flush();
}
int AppManager::getReviewPlayCnt() const
{
    return settings()->getIntegerForKey(KEY_REVIEW_PLAY_COUNT, 0);
}

void AppManager::setReviewPlayCnt(int count)
{
    settings()->setIntegerForKey(KEY_REVIEW_PLAY_COUNT, count);
    settings()->flush();
}

bool AppManager::getHintSeen(int hint) const
{
    return settings()->getBoolForKey(numberedKey(KEY_HINT_SEEN_FORMAT, hint), false);
}

void AppManager::setHintSeen(int hint, bool seen)
{
    settings()->setBoolForKey(numberedKey(KEY_HINT_SEEN_FORMAT, hint), seen);
    settings()->flush();
}

void AppManager::resetHintsSeen(int count)
{
    // Writes straight to the settings and flushes once at the end, where setHintSeen() would flush
    // for each hint. A count of 0 or less changes no hint.
    for (int hint = 0; hint < count; ++hint)
        settings()->setBoolForKey(numberedKey(KEY_HINT_SEEN_FORMAT, hint), false);
    settings()->flush();
}

MatchChoice AppManager::getMatchChoice() const
{
    // The default choice is the fallback. Opponent and game are checked separately, so one bad
    // stored value does not discard the other.
    MatchChoice choice;
    const int opponent = settings()->getIntegerForKey(KEY_MATCH_OPPONENT, choice.opponent);
    const int game = settings()->getIntegerForKey(KEY_MATCH_GAME, choice.gameKind);
    if (MatchChoice::validOpponent(opponent))
        choice.opponent = opponent;
    if (MatchChoice::validGameKind(game))
        choice.gameKind = game;
    return choice;
}

void AppManager::setMatchChoice(const MatchChoice& choice)
{
    // An invalid part is skipped and the value stored before it stays.
    if (MatchChoice::validOpponent(choice.opponent))
        settings()->setIntegerForKey(KEY_MATCH_OPPONENT, choice.opponent);
    if (MatchChoice::validGameKind(choice.gameKind))
        settings()->setIntegerForKey(KEY_MATCH_GAME, choice.gameKind);
    settings()->flush();
}

// --- Main layer ---

void AppManager::setMainLayer(VxLayer* layer, LayerListener* listener)
{
    m_mainLayer = layer;
    m_mainLayerListener = listener;
}

// --- Clock ---

void AppManager::setSvrTimeMs(int seconds)
{
    // Takes seconds and stores milliseconds. Widened before multiplying, because 1,700,000,000 *
    // 1000 does not fit in an int.
    m_svrTimeMs = static_cast<int64_t>(seconds) * 1000;
    m_clockRestMs = 0.0;
    refreshTime();
}

void AppManager::tick(float dt)
{
    // Truncating each frame would lose up to a millisecond a frame (60 frames
    // of 1/60 s would make 960 ms); the rest is carried to the next frame.
    double ms = static_cast<double>(dt) * 1000.0 + m_clockRestMs;
    // Written as a negated test so that NaN is caught along with zero and negative times; the
    // clock then stays put and the rest is dropped.
    if (!(ms > 0.0)) {
        m_clockRestMs = 0.0;
        return;
    }
    // At 1/60 s a frame, the clock gains 16, 17 and 17 ms, which is 50 ms in three frames. The
    // small addition lets a sum such as 16.9999999 count as 17; the rest then comes out slightly
    // negative, and the max() below makes it 0.
    double whole = std::floor(ms + 1e-6);
    m_svrTimeMs += static_cast<int64_t>(whole);
    m_clockRestMs = std::max(0.0, ms - whole);
}

void AppManager::refreshTime()
{
    utils::gettime(&m_currentTime, m_svrTimeMs);
}

_timeData AppManager::getTime()
{
    // tick() moves only the millisecond count, so the calendar fields are brought up to date here
    // before they are copied out.
    refreshTime();
    return m_currentTime;
}

// --- Save data ---

void AppManager::loadSaveData()
{
    SaveDataFile::load(*m_saveData);
}

void AppManager::saveSaveData()
{
    SaveDataFile::save(*m_saveData);
}

void AppManager::setMyWinLose()
{
    WinLoseReport::setMyWinLose(*m_saveData);
}

void AppManager::sendMyWinLose()
{
    // Sends the counts held in m_myInfo, which init() copied from the save data, while
    // setMyWinLose() works on the save data itself.
    WinLoseReport::sendMyWinLose(m_myInfo->winCount, m_myInfo->loseCount);
}

// --- Start-up ---

void AppManager::checkAndroidAgree(float)
{
    // Polled by the scheduler: does nothing until the host sets the flag.
    if (!continueAndroidAgree)
        return;
    engine::Director* director = engine::Director::getInstance();
    // Unscheduled before the scene is made, so the switch is attempted only once. A null scene
    // leaves the current one running.
    director->getScheduler()->unschedule(AGREE_CHECK_KEY, this);
    if (engine::Scene* scene = AppScenes::make(AppScenes::agree())) {
        // replaceScene() needs a running scene to replace; without one, this scene is the
        // director's first.
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
    }
}
