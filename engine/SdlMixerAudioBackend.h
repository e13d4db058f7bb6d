// The audio backend on SDL_mixer: effects on mixer channels, one music
// stream. open() starts SDL audio; when no device opens it falls back to
// SDL's dummy driver (the game runs, nothing is heard), and when that fails
// too it returns null so the player stays silent. Effects are summed unclipped
// and brought under full scale by a limiter, so many at once never clip.
// Main thread only.
#pragma once

#include "engine/AudioBackend.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

typedef struct Mix_Chunk Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class EffectMixdown;

class SdlMixerAudioBackend : public AudioBackend
{
public:
    // Opens the audio device (or the dummy driver); null when neither opens.
    // Each failure is logged as one line.
    static std::unique_ptr<SdlMixerAudioBackend> open();
    ~SdlMixerAudioBackend() override;

    bool loadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    bool playEffect(unsigned int id, const std::string& path, bool loop, float volume) override;
    void pauseEffect(unsigned int id) override;
    void resumeEffect(unsigned int id) override;
    void stopEffect(unsigned int id) override;
    bool isEffectActive(unsigned int id) const override;
    void setEffectsVolume(float volume) override;

    bool loadMusic(const std::string& path) override;
    void unloadMusic() override;
    bool playMusic(const std::string& path, bool loop, float volume) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    bool isMusicActive() const override;
    void setMusicVolume(float volume) override;

    // Name of the SDL audio driver in use ("dummy" after the fallback).
    const std::string& getDriverName() const { return m_driver; }

private:
    SdlMixerAudioBackend() = default;

    // The channel playing effect `id`, or -1.
    int channelOf(unsigned int id) const;

    std::string m_driver;
    std::unique_ptr<EffectMixdown> m_mixdown; // null when the device format is not 16-bit
    std::map<std::string, Mix_Chunk*> m_chunks;
    std::map<unsigned int, int> m_effectChannels; // effect id -> channel
    std::vector<unsigned int> m_channelOwners;    // channel -> effect id (0: none)
    float m_effectsVolume = 1.0f;
    Mix_Music* m_music = nullptr;
    std::string m_musicPath;
};

} // namespace engine
