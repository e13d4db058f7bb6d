#include "engine/SdlMixerAudioBackend.h"

#include "engine/PeakLimiter.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {

constexpr int CHANNELS = 32;
// Output ceiling, a little under full scale, and how fast the gain comes back.
constexpr float LIMIT_CEILING = 0.95f * 32767.0f;
constexpr float LIMIT_RELEASE_SECONDS = 0.15f;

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

// SDL_mixer adds each channel into the output with saturation, so a burst of
// effects clips. Instead each channel's samples are taken out before that sum
// (a channel effect that leaves silence behind), added up here in floats with
// the channel's volume, and written back with the music through the limiter
// (a post effect). Runs on the audio thread, under SDL_mixer's lock.
class EffectMixdown
{
public:
    EffectMixdown(int frequency, int channels)
        : m_channels(channels), m_limiter(channels, LIMIT_CEILING, LIMIT_RELEASE_SECONDS * float(frequency))
    {
        for (auto& gain : m_gain)
            gain.store(1.0f);
    }

    void setGain(int channel, float gain)
    {
        if (channel >= 0 && channel < CHANNELS)
            m_gain[channel].store(std::clamp(gain, 0.0f, 1.0f));
    }
    void setAllGains(float gain)
    {
        for (int channel = 0; channel < CHANNELS; ++channel)
            setGain(channel, gain);
    }

    // Takes this channel's effect out of the mix; called before SDL_mixer adds
    // it in, once or (a loop that wraps) more often per output buffer.
    static void takeChannel(int channel, void* stream, int bytes, void* self)
    {
        static_cast<EffectMixdown*>(self)->take(channel, static_cast<int16_t*>(stream), bytes / 2);
        std::memset(stream, 0, std::size_t(bytes));
    }
    // The output buffer holds the music (and silence for the effects).
    static void writeOutput(int, void* stream, int bytes, void* self)
    {
        static_cast<EffectMixdown*>(self)->write(static_cast<int16_t*>(stream), bytes / 2);
    }

private:
    void take(int channel, const int16_t* samples, int count)
    {
        if (channel < 0 || channel >= CHANNELS)
            return;
        std::size_t start = m_offset[channel];
        if (m_sum.size() < start + std::size_t(count))
            m_sum.resize(start + std::size_t(count), 0.0f);
        float gain = m_gain[channel].load();
        for (int i = 0; i < count; ++i)
            m_sum[start + std::size_t(i)] += float(samples[i]) * gain;
        m_offset[channel] = start + std::size_t(count);
    }

    void write(int16_t* out, int count)
    {
        if (m_sum.size() < std::size_t(count))
            m_sum.resize(std::size_t(count), 0.0f);
        for (int i = 0; i < count; ++i)
            m_sum[std::size_t(i)] += float(out[i]);
        m_limiter.process(m_sum.data(), out, count / m_channels);
        std::fill(m_sum.begin(), m_sum.end(), 0.0f);
        m_offset.fill(0);
    }

    int m_channels;
    PeakLimiter m_limiter;
    std::array<std::atomic<float>, CHANNELS> m_gain;
    std::array<std::size_t, CHANNELS> m_offset{};
    std::vector<float> m_sum; // the current output buffer's effects, unclipped
};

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
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) && format == AUDIO_S16SYS && channels > 0) {
        backend->m_mixdown = std::make_unique<EffectMixdown>(frequency, channels);
        Mix_RegisterEffect(MIX_CHANNEL_POST, EffectMixdown::writeOutput, nullptr, backend->m_mixdown.get());
    }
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
    Mix_CloseAudio(); // no callback runs after this, so the mixdown can go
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
    int channel = Mix_GroupAvailable(-1);
    if (channel < 0 || channel >= int(m_channelOwners.size()))
        return false;
    // SDL_mixer drops a channel's effects when its sound ends; attach the
    // mixdown before the sound starts so none of it bypasses the limiter.
    if (m_mixdown) {
        Mix_UnregisterAllEffects(channel);
        Mix_RegisterEffect(channel, EffectMixdown::takeChannel, nullptr, m_mixdown.get());
        m_mixdown->setGain(channel, volume * m_effectsVolume);
    }
    Mix_Volume(channel, mixVolume(volume * m_effectsVolume));
    if (Mix_PlayChannel(channel, m_chunks[path], loop ? -1 : 0) != channel)
        return false;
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
    if (m_mixdown)
        m_mixdown->setAllGains(m_effectsVolume);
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
