// The headless audio backend: every call succeeds and nothing is heard. An
// effect that does not loop has no length here and counts as ended at once; a
// looping effect and the background track stay active until stopped.
#pragma once

#include "engine/AudioBackend.h"

#include <set>

namespace engine {

class SilentAudioBackend : public AudioBackend
{
public:
    bool loadEffect(const std::string& path) override { return true; }
    void unloadEffect(const std::string& path) override {}
    bool playEffect(unsigned int id, const std::string& path, bool loop, float volume) override;
    void pauseEffect(unsigned int id) override {}
    void resumeEffect(unsigned int id) override {}
    void stopEffect(unsigned int id) override { m_looping.erase(id); }
    bool isEffectActive(unsigned int id) const override { return m_looping.count(id) != 0; }
    void setEffectsVolume(float volume) override {}

    bool loadMusic(const std::string& path) override { return true; }
    void unloadMusic() override {}
    bool playMusic(const std::string& path, bool loop, float volume) override;
    void pauseMusic() override {}
    void resumeMusic() override {}
    void stopMusic() override { m_musicActive = false; }
    bool isMusicActive() const override { return m_musicActive; }
    void setMusicVolume(float volume) override {}

private:
    std::set<unsigned int> m_looping;
    bool m_musicActive = false;
};

} // namespace engine
