// What the audio player plays through. Paths are full paths of existing
// files; volumes are 0..1. The silent backend (SilentAudioBackend) is the
// default; the windowed build plugs in one that makes sound. Main thread only.
#pragma once

#include <string>

namespace engine {

class AudioBackend
{
public:
    virtual ~AudioBackend() = default;

    // Loads an effect so that playing it starts at once; false when it cannot be decoded.
    virtual bool loadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    // Starts effect `id` (chosen by the player, never 0); false when it cannot start.
    virtual bool playEffect(unsigned int id, const std::string& path, bool loop, float volume) = 0;
    virtual void pauseEffect(unsigned int id) = 0;
    virtual void resumeEffect(unsigned int id) = 0;
    virtual void stopEffect(unsigned int id) = 0;
    // False once effect `id` has ended on its own or was stopped.
    virtual bool isEffectActive(unsigned int id) const = 0;
    virtual void setEffectsVolume(float volume) = 0;

    // One background track at a time; playMusic replaces the current one.
    virtual bool loadMusic(const std::string& path) = 0;
    virtual void unloadMusic() = 0;
    virtual bool playMusic(const std::string& path, bool loop, float volume) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void stopMusic() = 0;
    // False once the track has ended on its own or was stopped.
    virtual bool isMusicActive() const = 0;
    virtual void setMusicVolume(float volume) = 0;
};

} // namespace engine
