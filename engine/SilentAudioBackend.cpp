/*
 * Plays nothing, but remembers looping effect ids and whether music was started, so that activity
 * queries have an answer.
 */
#include "engine/SilentAudioBackend.h"

namespace engine {

bool SilentAudioBackend::playEffect(unsigned int id, const std::string& path, bool loop, float volume)
{
    if (loop)
        m_looping.insert(id);
    return true;
}

bool SilentAudioBackend::playMusic(const std::string& path, bool loop, float volume)
{
    m_musicActive = true;
    return true;
}

} // namespace engine
