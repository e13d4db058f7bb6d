/*
 * Scales interleaved float frames to 16-bit samples with one gain per frame, taken from a decaying
 * peak envelope that carries over between calls, so successive blocks of a stream go through one
 * object in order.
 */
#include "engine/PeakLimiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

PeakLimiter::PeakLimiter(int channels, float ceiling, float releaseFrames)
    : m_channels(std::max(1, channels)), m_ceiling(std::min(ceiling, 32767.0f)),
      m_release(std::exp(-1.0f / std::max(1.0f, releaseFrames)))
{
}

void PeakLimiter::process(const float* in, int16_t* out, int frames)
{
    for (int frame = 0; frame < frames; ++frame) {
        const float* samples = in + frame * m_channels;
        float peak = 0.0f;
        for (int c = 0; c < m_channels; ++c)
            peak = std::max(peak, std::fabs(samples[c]));
        // The envelope is never below this frame's peak, so peak × gain fits.
        m_envelope = std::max(peak, m_envelope * m_release);
        float g = gain();
        for (int c = 0; c < m_channels; ++c) {
            float value = std::clamp(samples[c] * g, -m_ceiling, m_ceiling);
            out[frame * m_channels + c] = int16_t(std::lround(value));
        }
    }
}

float PeakLimiter::gain() const
{
    // Ceiling 30000 and envelope 60000 give 0.5, so a frame peaking at 60000 comes out at 30000.
    return m_envelope > m_ceiling ? m_ceiling / m_envelope : 1.0f;
}

} // namespace engine
