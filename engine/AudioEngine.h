// The audio player: sound effects and one background track. Names are looked
// up through FileUtils. The player keeps the state (what is preloaded, which
// effects run, whether the music plays or is paused) so that it can be queried
// whatever the backend. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

namespace engine {

class AudioBackend;

class AudioEngine
{
public:
    static AudioEngine* getInstance();
    // Stops everything and deletes the instance (and its backend).
    static void end();

    // Replaces the backend (null: the silent one); everything playing is stopped first.
    void setBackend(std::unique_ptr<AudioBackend> backend);

    // Effects. playEffect returns the new effect's id, 0 when nothing plays
    // (missing file, backend failure). A name not yet preloaded is preloaded.
    bool preloadEffect(const std::string& filename);
    unsigned int playEffect(const std::string& filename, bool loop = false);
    void pauseEffect(unsigned int id);
    void resumeEffect(unsigned int id);
    void stopEffect(unsigned int id);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    // Stops the effects playing this file and forgets its data.
    void unloadEffect(const std::string& filename);
    bool isEffectPreloaded(const std::string& filename) const;
    std::size_t getPreloadedEffectCount() const { return m_preloaded.size(); }
    // True while effect `id` runs and is not paused.
    bool isEffectPlaying(unsigned int id) const;
    bool isEffectPaused(unsigned int id) const;
    // Effects started so far (ids handed out) and the name of the last one.
    unsigned int getPlayedEffectCount() const { return m_playedCount; }
    const std::string& getLastPlayedEffect() const { return m_lastEffect; }
    // 0..1; applies to running and later effects.
    float getEffectsVolume() const { return m_effectsVolume; }
    void setEffectsVolume(float volume);

    // Background music.
    bool preloadBackgroundMusic(const std::string& filename);
    // Stops the current track and starts this one; false when it cannot start.
    bool playBackgroundMusic(const std::string& filename, bool loop = false);
    // Stops the track; `releaseData` also forgets its data.
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // True while a track runs and is not paused.
    bool isBackgroundMusicPlaying() const;
    bool isBackgroundMusicPaused() const;
    // Full path of the current (playing or paused) track; "" when none.
    std::string getBackgroundMusicPath() const;
    bool isBackgroundMusicLooping() const { return m_musicLoop; }
    float getBackgroundMusicVolume() const { return m_musicVolume; }
    void setBackgroundMusicVolume(float volume);

private:
    struct Effect
    {
        std::string path;
        bool paused = false;
    };

    AudioEngine();
    ~AudioEngine();

    std::string resolve(const std::string& filename);
    void pruneEndedEffects();

    std::unique_ptr<AudioBackend> m_backend;
    std::set<std::string> m_preloaded; // full paths
    std::map<unsigned int, Effect> m_effects;
    unsigned int m_nextEffectId = 1;
    unsigned int m_playedCount = 0;
    std::string m_lastEffect;
    float m_effectsVolume = 1.0f;

    std::string m_musicPath; // full path; "" when no track is current
    std::string m_musicLoaded;
    bool m_musicPaused = false;
    bool m_musicLoop = false;
    float m_musicVolume = 1.0f;
    std::set<std::string> m_logged;
};

} // namespace engine
