#include "engine/SdlMixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

namespace {

constexpr int CHANNELS = 32;

int mixVolume(float volume)
{
    return int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

bool openDevice()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) == 0)
        return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

} // namespace

std::unique_ptr<SdlMixerAudioBackend> SdlMixerAudioBackend::open()
{
    if (!openDevice()) {
        std::fprintf(stderr, "audio: no sound device (%s); continuing without sound output\n", SDL_GetError());
        // Override: an SDL_AUDIODRIVER set in the environment would win over a plain hint.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!openDevice()) {
            std::fprintf(stderr, "audio: the dummy driver fails too (%s); sound is off\n", SDL_GetError());
            return nullptr;
        }
    }
    Mix_AllocateChannels(CHANNELS);
    std::unique_ptr<SdlMixerAudioBackend> backend(new SdlMixerAudioBackend());
    const char* driver = SDL_GetCurrentAudioDriver();
    backend->m_driver = driver ? driver : "";
    backend->m_channelOwners.assign(CHANNELS, 0);
    return backend;
}

SdlMixerAudioBackend::~SdlMixerAudioBackend()
{
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& entry : m_chunks)
        Mix_FreeChunk(entry.second);
    if (m_music)
        Mix_FreeMusic(m_music);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlMixerAudioBackend::loadEffect(const std::string& path)
{
    if (m_chunks.count(path))
        return true;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk)
        return false;
    m_chunks[path] = chunk;
    return true;
}

void SdlMixerAudioBackend::unloadEffect(const std::string& path)
{
    auto it = m_chunks.find(path);
    if (it == m_chunks.end())
        return;
    // A chunk must not be freed while a channel plays it.
    for (int channel = 0; channel < int(m_channelOwners.size()); ++channel) {
        if (Mix_GetChunk(channel) == it->second)
            Mix_HaltChannel(channel);
    }
    Mix_FreeChunk(it->second);
    m_chunks.erase(it);
}

int SdlMixerAudioBackend::channelOf(unsigned int id) const
{
    auto it = m_effectChannels.find(id);
    if (it == m_effectChannels.end())
        return -1;
    int channel = it->second;
    return channel >= 0 && channel < int(m_channelOwners.size()) && m_channelOwners[channel] == id ? channel : -1;
}

bool SdlMixerAudioBackend::playEffect(unsigned int id, const std::string& path, bool loop, float volume)
{
    if (!loadEffect(path))
        return false;
    int channel = Mix_PlayChannel(-1, m_chunks[path], loop ? -1 : 0);
    if (channel < 0 || channel >= int(m_channelOwners.size()))
        return false;
    Mix_Volume(channel, mixVolume(volume * m_effectsVolume));
    // The channel's previous effect has ended; forget it.
    if (unsigned int previous = m_channelOwners[channel])
        m_effectChannels.erase(previous);
    m_channelOwners[channel] = id;
    m_effectChannels[id] = channel;
    return true;
}

void SdlMixerAudioBackend::pauseEffect(unsigned int id)
{
    int channel = channelOf(id);
    if (channel >= 0)
        Mix_Pause(channel);
}

void SdlMixerAudioBackend::resumeEffect(unsigned int id)
{
    int channel = channelOf(id);
    if (channel >= 0)
        Mix_Resume(channel);
}

void SdlMixerAudioBackend::stopEffect(unsigned int id)
{
    int channel = channelOf(id);
    if (channel >= 0) {
        Mix_HaltChannel(channel);
        m_channelOwners[channel] = 0;
    }
    m_effectChannels.erase(id);
}

bool SdlMixerAudioBackend::isEffectActive(unsigned int id) const
{
    int channel = channelOf(id);
    return channel >= 0 && Mix_Playing(channel) != 0;
}

void SdlMixerAudioBackend::setEffectsVolume(float volume)
{
    m_effectsVolume = std::clamp(volume, 0.0f, 1.0f);
    Mix_Volume(-1, mixVolume(m_effectsVolume));
}

bool SdlMixerAudioBackend::loadMusic(const std::string& path)
{
    if (m_music && m_musicPath == path)
        return true;
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music)
        return false;
    unloadMusic();
    m_music = music;
    m_musicPath = path;
    return true;
}

void SdlMixerAudioBackend::unloadMusic()
{
    if (!m_music)
        return;
    Mix_HaltMusic();
    Mix_FreeMusic(m_music);
    m_music = nullptr;
    m_musicPath.clear();
}

bool SdlMixerAudioBackend::playMusic(const std::string& path, bool loop, float volume)
{
    if (!loadMusic(path))
        return false;
    Mix_VolumeMusic(mixVolume(volume));
    return Mix_PlayMusic(m_music, loop ? -1 : 1) == 0;
}

void SdlMixerAudioBackend::pauseMusic()
{
    Mix_PauseMusic();
}

void SdlMixerAudioBackend::resumeMusic()
{
    Mix_ResumeMusic();
}

void SdlMixerAudioBackend::stopMusic()
{
    Mix_HaltMusic();
}

bool SdlMixerAudioBackend::isMusicActive() const
{
    return Mix_PlayingMusic() != 0;
}

void SdlMixerAudioBackend::setMusicVolume(float volume)
{
    Mix_VolumeMusic(mixVolume(volume));
}

} // namespace engine
