/*
 * Checks the bookkeeping of the audio player: which effects are loaded, which ids are playing or
 * paused, and what state the music is in. Most tests use the silent backend the player starts
 * with, in which looping sounds run until stopped and one-shot effects are over at once. The last
 * two plug in a backend that logs its calls and lets the test decide when a sound ends or a load
 * fails. Sound files are small dummies in a temporary resource folder, and the player is ended
 * after each test.
 */
#include "engine/AudioBackend.h"
#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"

#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace engine {
namespace {

// Each test starts with a new player, since TearDown ends the singleton and SetUp fetches it
// again.
class AudioEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The root is set before any sound is asked for, so that names such as mfx/title.ogg are
        // looked up in the temporary folder. The files hold no real sound data, just enough to
        // exist.
        FileUtils::getInstance()->setResourceRoot(folder.path());
        click = folder.write("mfx/btn_click.ogg", "ogg");
        hole = folder.write("mfx/hole_in.ogg", "ogg");
        track = folder.write("mfx/title.ogg", "ogg");
        audio = AudioEngine::getInstance();
    }
    void TearDown() override
    {
        // Ending the player first lets its backend still write to the log, which belongs to the
        // fixture and is destroyed later.
        AudioEngine::end();
        FileUtils::destroyInstance();
    }

    TempFolder folder;
    // Full paths of the three files. The tests use them to check that a relative name and its full
    // path mean the same sound.
    std::string click, hole, track;
    AudioEngine* audio = nullptr;
    // What a recording backend saw; outlives the player, which TearDown ends.
    std::vector<std::string> log;
};

TEST_F(AudioEngineTest, PreloadAndUnloadAreTracked)
{
    EXPECT_TRUE(audio->preloadEffect("mfx/btn_click.ogg"));
    // Loading a file again succeeds but adds no second entry: three successful calls leave a count
    // of 2.
    EXPECT_TRUE(audio->preloadEffect("mfx/btn_click.ogg"));
    EXPECT_TRUE(audio->preloadEffect(hole));
    EXPECT_FALSE(audio->preloadEffect("mfx/missing.ogg"));
    EXPECT_EQ(audio->getPreloadedEffectCount(), 2u);
    EXPECT_TRUE(audio->isEffectPreloaded("mfx/btn_click.ogg"));
    // Loaded under the relative name and found under the full path as well.
    EXPECT_TRUE(audio->isEffectPreloaded(click));
    EXPECT_FALSE(audio->isEffectPreloaded("mfx/missing.ogg"));

    audio->unloadEffect("mfx/btn_click.ogg");
    EXPECT_FALSE(audio->isEffectPreloaded("mfx/btn_click.ogg"));
    EXPECT_EQ(audio->getPreloadedEffectCount(), 1u);
    // Unloading something that was never loaded changes nothing.
    audio->unloadEffect("mfx/missing.ogg");
    EXPECT_EQ(audio->getPreloadedEffectCount(), 1u);
}

TEST_F(AudioEngineTest, EffectsGetDistinctIdsAndMissingFilesGiveZero)
{
    // Ids are given per play, and 0 is kept for failure, so callers can test the result against
    // it.
    unsigned int first = audio->playEffect("mfx/btn_click.ogg");
    unsigned int second = audio->playEffect("mfx/hole_in.ogg");
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    // Playing preloads.
    EXPECT_TRUE(audio->isEffectPreloaded("mfx/hole_in.ogg"));
    EXPECT_EQ(audio->getPlayedEffectCount(), 2u);
    // The effect is reported by the name it was played with, whereas the music test gets back the
    // full path.
    EXPECT_EQ(audio->getLastPlayedEffect(), "mfx/hole_in.ogg");

    EXPECT_EQ(audio->playEffect("mfx/missing.ogg"), 0u);
    EXPECT_EQ(audio->playEffect(""), 0u);
    // A failed play leaves both the count and the last name as they were.
    EXPECT_EQ(audio->getPlayedEffectCount(), 2u);
    EXPECT_EQ(audio->getLastPlayedEffect(), "mfx/hole_in.ogg");
}

TEST_F(AudioEngineTest, SilentLoopingEffectsRunUntilStoppedOrPaused)
{
    unsigned int once = audio->playEffect("mfx/btn_click.ogg", false);
    unsigned int loop = audio->playEffect("mfx/hole_in.ogg", true);
    // The same file as the one-shot, so two ids now stand for one sound file and their states must
    // be kept apart.
    unsigned int loop2 = audio->playEffect("mfx/btn_click.ogg", true);
    // Silent one-shot effects have no length.
    EXPECT_FALSE(audio->isEffectPlaying(once));
    EXPECT_TRUE(audio->isEffectPlaying(loop));

    audio->pauseAllEffects();
    // Playing and paused exclude each other: a paused effect no longer counts as playing.
    EXPECT_FALSE(audio->isEffectPlaying(loop));
    EXPECT_TRUE(audio->isEffectPaused(loop));
    EXPECT_TRUE(audio->isEffectPaused(loop2));
    // Resuming one id after pausing them all must work on its own; the call for all then brings
    // back the other loop.
    audio->resumeEffect(loop2);
    EXPECT_TRUE(audio->isEffectPlaying(loop2));
    audio->resumeAllEffects();
    EXPECT_TRUE(audio->isEffectPlaying(loop));

    audio->stopEffect(loop);
    EXPECT_FALSE(audio->isEffectPlaying(loop));
    // Stopping ends the effect for good, so it is neither playing nor paused, and the second loop
    // goes on.
    EXPECT_FALSE(audio->isEffectPaused(loop));
    EXPECT_TRUE(audio->isEffectPlaying(loop2));
    // Unloading a file stops its effects.
    audio->unloadEffect("mfx/btn_click.ogg");
    // This loop was started from the unloaded file, so it ends although nobody stopped its id.
    EXPECT_FALSE(audio->isEffectPlaying(loop2));

    unsigned int loop3 = audio->playEffect("mfx/hole_in.ogg", true);
    audio->stopAllEffects();
    EXPECT_FALSE(audio->isEffectPlaying(loop3));
}

TEST_F(AudioEngineTest, BackgroundMusicStates)
{
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic(); // nothing to pause
    // Pausing without music must not leave a paused state behind that a later resume could act on.
    EXPECT_FALSE(audio->isBackgroundMusicPaused());

    ASSERT_TRUE(audio->playBackgroundMusic("mfx/title.ogg", true));
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio->isBackgroundMusicLooping());
    // The player reports the resolved path, not the relative name it was given.
    EXPECT_EQ(audio->getBackgroundMusicPath(), track);

    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio->isBackgroundMusicPaused());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic(); // a second resume changes nothing
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());

    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // Stop is different from pause: it clears the paused state too, so there is nothing left to
    // resume.
    EXPECT_FALSE(audio->isBackgroundMusicPaused());
    EXPECT_EQ(audio->getBackgroundMusicPath(), "");
    audio->resumeBackgroundMusic(); // stopped music does not come back
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    // A missing track stops the current one and plays nothing.
    ASSERT_TRUE(audio->playBackgroundMusic("mfx/title.ogg", false));
    EXPECT_FALSE(audio->playBackgroundMusic("mfx/none.ogg", true));
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(AudioEngineTest, VolumesAreClamped)
{
    struct Case
    {
        float in;
        float out;
    };
    // Volumes are limited to 0 to 1, with both ends allowed. Each expected value differs from the
    // one before it, so a setter that ignored its input would be noticed.
    const Case cases[] = {{0.5f, 0.5f}, {-1.0f, 0.0f}, {2.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
    for (const Case& c : cases) {
        audio->setEffectsVolume(c.in);
        audio->setBackgroundMusicVolume(c.in);
        EXPECT_FLOAT_EQ(audio->getEffectsVolume(), c.out);
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), c.out);
    }
}

// Records what the player asks for; effects and music end when told to.
class RecordingBackend : public AudioBackend
{
public:
    // Not owned. It points to the fixture's log, which has to outlive the backend because calls
    // are recorded up to the end.
    std::vector<std::string>* log;
    // Ids of the effects that are sounding. Playing adds an id and stopping removes it; a test
    // removes one by hand to act out an effect that ran to its end.
    std::set<unsigned int> active;
    bool musicActive = false;
    // While set, loading effects and music fails, even for files that exist.
    bool failLoads = false;

    explicit RecordingBackend(std::vector<std::string>* l) : log(l) {}
    bool loadEffect(const std::string& p) override
    {
        // The attempt is logged before the result is decided, so failed loads appear in the log as
        // well.
        log->push_back("load " + p);
        return !failLoads;
    }
    void unloadEffect(const std::string& p) override { log->push_back("unload " + p); }
    bool playEffect(unsigned int id, const std::string& p, bool loop, float volume) override
    {
        log->push_back("play " + std::to_string(id));
        active.insert(id);
        return true;
    }
    // Pausing leaves the id in the active set: a paused effect has not ended.
    void pauseEffect(unsigned int id) override { log->push_back("pause " + std::to_string(id)); }
    void resumeEffect(unsigned int id) override { log->push_back("resume " + std::to_string(id)); }
    void stopEffect(unsigned int id) override
    {
        log->push_back("stop " + std::to_string(id));
        active.erase(id);
    }
    // The player asks here whether an effect is still going, so editing the set changes what
    // isEffectPlaying answers.
    bool isEffectActive(unsigned int id) const override { return active.count(id) != 0; }
    void setEffectsVolume(float v) override {}
    bool loadMusic(const std::string& p) override { return !failLoads; }
    void unloadMusic() override { log->push_back("unloadMusic"); }
    bool playMusic(const std::string& p, bool loop, float volume) override
    {
        musicActive = true;
        log->push_back("playMusic");
        return true;
    }
    void pauseMusic() override { log->push_back("pauseMusic"); }
    void resumeMusic() override { log->push_back("resumeMusic"); }
    void stopMusic() override
    {
        musicActive = false;
        log->push_back("stopMusic");
    }
    bool isMusicActive() const override { return musicActive; }
    void setMusicVolume(float v) override {}
};

TEST_F(AudioEngineTest, TheBackendDecidesWhenSoundsEnd)
{
    auto owned = std::make_unique<RecordingBackend>(&log);
    // Ownership moves to the player in the next line. The plain pointer stays valid until the
    // backend is replaced or the player is ended.
    RecordingBackend* backend = owned.get();
    audio->setBackend(std::move(owned));

    unsigned int id = audio->playEffect("mfx/btn_click.ogg");
    EXPECT_TRUE(audio->isEffectPlaying(id));
    backend->active.erase(id); // finished on its own
    EXPECT_FALSE(audio->isEffectPlaying(id));
    // The effect has already finished, so the player must not send the backend a pause for its id.
    audio->pauseAllEffects();
    EXPECT_EQ(std::count(log.begin(), log.end(), "pause " + std::to_string(id)), 0);

    ASSERT_TRUE(audio->playBackgroundMusic("mfx/title.ogg"));
    // The same for music: once the backend reports the track as over, a pause is not passed on.
    backend->musicActive = false; // the track ran out
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_EQ(std::count(log.begin(), log.end(), "pauseMusic"), 0);

    backend->failLoads = true;
    // The file exists, but the backend refuses it. The play gives 0 and the file must not be
    // listed as loaded.
    EXPECT_EQ(audio->playEffect("mfx/hole_in.ogg"), 0u);
    EXPECT_FALSE(audio->isEffectPreloaded("mfx/hole_in.ogg"));
    EXPECT_FALSE(audio->playBackgroundMusic("mfx/none.ogg"));
}

TEST_F(AudioEngineTest, ReplacingTheBackendStopsAndUnloadsEverything)
{
    audio->setBackend(std::make_unique<RecordingBackend>(&log));
    unsigned int loop = audio->playEffect("mfx/hole_in.ogg", true);
    ASSERT_TRUE(audio->playBackgroundMusic("mfx/title.ogg", true));
    // Forgets the calls made while starting the sounds, so what is found below was caused by the
    // replacement.
    log.clear();

    // A null backend means going back to the silent one. The old backend is first told to stop its
    // sounds and unload its files.
    audio->setBackend(nullptr);
    // Each call is searched for on its own, so the order in which they were made is not checked.
    EXPECT_NE(std::find(log.begin(), log.end(), "stop " + std::to_string(loop)), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "stopMusic"), log.end());
    // The backend is given the full path, although the effect was played by its relative name.
    EXPECT_NE(std::find(log.begin(), log.end(), "unload " + hole), log.end());
    EXPECT_FALSE(audio->isEffectPlaying(loop));
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->getPreloadedEffectCount(), 0u);
    // The silent backend works from here on.
    EXPECT_NE(audio->playEffect("mfx/hole_in.ogg"), 0u);
}

} // namespace
} // namespace engine
