/*
 * Turns sound names into full paths and drives an audio backend with them, while keeping its own
 * record of what is loaded, running or paused. A play call resolves the name, loads the file if
 * needed, starts it in the backend and only then records it as running. A sound that ends by
 * itself leaves its record behind, so queries combine the record with the backend's active state,
 * and ended effects are dropped at the next playEffect or pauseAllEffects. m_backend is never
 * null, since a silent one takes the place of a missing one.
 */
#include "engine/AudioEngine.h"

#include "engine/AudioBackend.h"
#include "engine/FileUtils.h"
#include "engine/SilentAudioBackend.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {

AudioEngine* s_instance = nullptr;

float clampVolume(float volume)
{
    if (!(volume >= 0.0f))
        return 0.0f;
    return std::min(volume, 1.0f);
}

} // namespace

AudioEngine* AudioEngine::getInstance()
{
    if (!s_instance)
        s_instance = new AudioEngine();
    return s_instance;
}

void AudioEngine::end()
{
    delete s_instance;
    s_instance = nullptr;
}

AudioEngine::AudioEngine() : m_backend(std::make_unique<SilentAudioBackend>()) {}

// Sounds stop before their data is unloaded, and m_backend is still alive here because members are
// destroyed only after this body.
AudioEngine::~AudioEngine()
{
    stopAllEffects();
    stopBackgroundMusic(true);
    for (const std::string& path : m_preloaded)
        m_backend->unloadEffect(path);
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend)
{
    stopAllEffects();
    stopBackgroundMusic(true);
    for (const std::string& path : m_preloaded)
        m_backend->unloadEffect(path);
    // These paths describe data held by the old backend; if kept, they would make preloadEffect
    // skip loading in the new one.
    m_preloaded.clear();
    m_backend = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
    m_backend->setEffectsVolume(m_effectsVolume);
    m_backend->setMusicVolume(m_musicVolume);
}

std::string AudioEngine::resolve(const std::string& filename)
{
    std::string path = FileUtils::getInstance()->fullPathForFilename(filename);
    // insert().second is true only the first time, so a missing name is logged once however often
    // it is requested.
    if (path.empty() && m_logged.insert(filename).second)
        std::fprintf(stderr, "AudioEngine: sound not found: %s\n", filename.c_str());
    return path;
}

void AudioEngine::pruneEndedEffects()
{
    for (auto it = m_effects.begin(); it != m_effects.end();) {
        if (m_backend->isEffectActive(it->first))
            ++it;
        else
            it = m_effects.erase(it);
    }
}

// Loaded files are keyed by full path, so two names that resolve to one file load it once. A
// failed load is not remembered: later calls try again, but log only once.
bool AudioEngine::preloadEffect(const std::string& filename)
{
    std::string path = resolve(filename);
    if (path.empty())
        return false;
    if (m_preloaded.count(path))
        return true;
    if (!m_backend->loadEffect(path)) {
        if (m_logged.insert(path).second)
            std::fprintf(stderr, "AudioEngine: cannot load %s\n", path.c_str());
        return false;
    }
    m_preloaded.insert(path);
    return true;
}

unsigned int AudioEngine::playEffect(const std::string& filename, bool loop)
{
    if (!preloadEffect(filename))
        return 0;
    std::string path = FileUtils::getInstance()->fullPathForFilename(filename);
    pruneEndedEffects();
    // This id is the initial 1 or was found free by the previous call, and it still is, as entries
    // are added only here. With a 32-bit counter at 4294967295 and effect 1 still running, the
    // step wraps to 0, becomes 1, finds it taken and settles on 2.
    unsigned int id = m_nextEffectId;
    // 0 means "nothing played"; skip it and any id still in use after a wrap.
    do {
        if (++m_nextEffectId == 0)
            m_nextEffectId = 1;
    } while (m_effects.count(m_nextEffectId));
    // A refused start still uses up its id, but leaves no entry, count or last name behind.
    if (!m_backend->playEffect(id, path, loop, m_effectsVolume))
        return 0;
    m_effects[id] = Effect{path, false};
    ++m_playedCount;
    m_lastEffect = filename;
    return id;
}

void AudioEngine::pauseEffect(unsigned int id)
{
    auto it = m_effects.find(id);
    if (it == m_effects.end() || it->second.paused)
        return;
    m_backend->pauseEffect(id);
    it->second.paused = true;
}

void AudioEngine::resumeEffect(unsigned int id)
{
    auto it = m_effects.find(id);
    if (it == m_effects.end() || !it->second.paused)
        return;
    m_backend->resumeEffect(id);
    it->second.paused = false;
}

void AudioEngine::stopEffect(unsigned int id)
{
    auto it = m_effects.find(id);
    if (it == m_effects.end())
        return;
    m_backend->stopEffect(id);
    m_effects.erase(it);
}

void AudioEngine::pauseAllEffects()
{
    pruneEndedEffects();
    for (auto& [id, effect] : m_effects) {
        if (!effect.paused) {
            m_backend->pauseEffect(id);
            effect.paused = true;
        }
    }
}

// Also resumes effects paused one by one through pauseEffect, since the flag does not tell the two
// apart.
void AudioEngine::resumeAllEffects()
{
    for (auto& [id, effect] : m_effects) {
        if (effect.paused) {
            m_backend->resumeEffect(id);
            effect.paused = false;
        }
    }
}

void AudioEngine::stopAllEffects()
{
    for (auto& entry : m_effects)
        m_backend->stopEffect(entry.first);
    m_effects.clear();
}

void AudioEngine::unloadEffect(const std::string& filename)
{
    std::string path = FileUtils::getInstance()->fullPathForFilename(filename);
    if (path.empty() || !m_preloaded.count(path))
        return;
    // Playing instances stop first, so the backend is not asked to unload data still in use.
    for (auto it = m_effects.begin(); it != m_effects.end();) {
        if (it->second.path == path) {
            m_backend->stopEffect(it->first);
            it = m_effects.erase(it);
        } else {
            ++it;
        }
    }
    m_backend->unloadEffect(path);
    m_preloaded.erase(path);
}

bool AudioEngine::isEffectPreloaded(const std::string& filename) const
{
    std::string path = FileUtils::getInstance()->fullPathForFilename(filename);
    return !path.empty() && m_preloaded.count(path) != 0;
}

bool AudioEngine::isEffectPlaying(unsigned int id) const
{
    auto it = m_effects.find(id);
    return it != m_effects.end() && !it->second.paused && m_backend->isEffectActive(id);
}

bool AudioEngine::isEffectPaused(unsigned int id) const
{
    auto it = m_effects.find(id);
    return it != m_effects.end() && it->second.paused && m_backend->isEffectActive(id);
}

void AudioEngine::setEffectsVolume(float volume)
{
    m_effectsVolume = clampVolume(volume);
    m_backend->setEffectsVolume(m_effectsVolume);
}

bool AudioEngine::preloadBackgroundMusic(const std::string& filename)
{
    std::string path = resolve(filename);
    if (path.empty())
        return false;
    if (m_musicLoaded == path)
        return true;
    if (!m_backend->loadMusic(path)) {
        if (m_logged.insert(path).second)
            std::fprintf(stderr, "AudioEngine: cannot load %s\n", path.c_str());
        return false;
    }
    m_musicLoaded = path;
    return true;
}

bool AudioEngine::playBackgroundMusic(const std::string& filename, bool loop)
{
    // Keeping the data lets a restart of the same file skip loading. As the old track is already
    // stopped, a failure below leaves no track current.
    stopBackgroundMusic(false);
    if (!preloadBackgroundMusic(filename))
        return false;
    if (!m_backend->playMusic(m_musicLoaded, loop, m_musicVolume))
        return false;
    m_musicPath = m_musicLoaded;
    m_musicPaused = false;
    m_musicLoop = loop;
    return true;
}

void AudioEngine::stopBackgroundMusic(bool releaseData)
{
    if (!m_musicPath.empty())
        m_backend->stopMusic();
    m_musicPath.clear();
    m_musicPaused = false;
    m_musicLoop = false;
    // After a preload, data can be loaded with no track current, so its release has its own test.
    if (releaseData && !m_musicLoaded.empty()) {
        m_backend->unloadMusic();
        m_musicLoaded.clear();
    }
}

void AudioEngine::pauseBackgroundMusic()
{
    // m_musicPath stays set after a track ends by itself; without the active check such a track
    // would be marked paused.
    if (m_musicPath.empty() || m_musicPaused || !m_backend->isMusicActive())
        return;
    m_backend->pauseMusic();
    m_musicPaused = true;
}

void AudioEngine::resumeBackgroundMusic()
{
    if (m_musicPath.empty() || !m_musicPaused)
        return;
    m_backend->resumeMusic();
    m_musicPaused = false;
}

bool AudioEngine::isBackgroundMusicPlaying() const
{
    return !m_musicPath.empty() && !m_musicPaused && m_backend->isMusicActive();
}

bool AudioEngine::isBackgroundMusicPaused() const
{
    return !m_musicPath.empty() && m_musicPaused && m_backend->isMusicActive();
}

std::string AudioEngine::getBackgroundMusicPath() const
{
    return m_backend->isMusicActive() ? m_musicPath : std::string();
}

void AudioEngine::setBackgroundMusicVolume(float volume)
{
    m_musicVolume = clampVolume(volume);
    m_backend->setMusicVolume(m_musicVolume);
}

} // namespace engine
