// Brings a sum of sounds back under full scale without clipping: the gain
// drops at once to fit the loudest frame and recovers smoothly afterwards, so
// a dozen effects starting together play softer instead of square-topped.
// Interleaved frames; the channels of a frame share one gain.
#pragma once

#include <cstdint>

namespace engine {

class PeakLimiter
{
public:
    // `ceiling`: the largest output magnitude; `releaseFrames`: frames for the
    // gain to recover about two thirds of the way after a loud passage.
    PeakLimiter(int channels, float ceiling, float releaseFrames);

    // in: `frames` × channels samples of the unclipped sum; out: the same
    // count, every one within ±ceiling.
    void process(const float* in, int16_t* out, int frames);

    // The gain applied to the last frame (1 when nothing needed limiting).
    float gain() const;

private:
    int m_channels;
    float m_ceiling;
    float m_release; // envelope decay per frame
    float m_envelope = 0.0f;
};

} // namespace engine
