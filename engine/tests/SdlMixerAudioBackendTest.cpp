// Sound through SDL_mixer on SDL's dummy driver (ctest sets it), and the
// fallback when the configured driver cannot open.
#include "testing/TempFolder.h"

#include "engine/PeakLimiter.h"
#include "engine/SdlMixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine::test {
namespace {

// A mono 16-bit WAV of `samples` samples at 22050 Hz, a square wave of ±amplitude.
std::string wav(uint32_t samples, int16_t amplitude = 8000)
{
    // Each char() cast keeps just the low byte, so the shifts emit the least significant byte
    // first, as WAV requires. The sample rate 22050 is 0x5622 and becomes 22 56 00 00.
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    uint32_t data = samples * 2;
    // The RIFF size counts what follows its own 8 bytes: 4 for "WAVE", 24 for the fmt chunk and 8
    // for the data chunk's header make 36, plus the samples. 44100 is bytes per second, 22050
    // samples of 2 bytes.
    std::string out = "RIFF" + le32(36 + data) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(22050) + le32(44100) +
                      le16(2) + le16(16) + "data" + le32(data);
    // 25 samples up and 25 down make a period of 50, a tone of 441 Hz at this rate.
    for (uint32_t i = 0; i < samples; ++i)
        out += le16(uint16_t((i % 50) < 25 ? amplitude : int16_t(-amplitude)));
    return out;
}

// Lets a test choose SDL's audio driver through the environment and puts the process back
// afterwards, because environment and SDL hints would otherwise carry over into the next test.
class SdlMixerAudioBackendTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Hints outlive the backend, so one set during a test could still steer the driver choice
        // in the next.
        SDL_ResetHints();
        if (saved)
            setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }
    void setDriver(const char* name)
    {
        // The old value is copied because setenv may invalidate the pointer getenv returned. Call
        // this once per test: a second call would save the first call's name as the value to
        // restore.
        if (const char* current = std::getenv("SDL_AUDIODRIVER")) {
            saved = true;
            savedDriver = current;
        }
        setenv("SDL_AUDIODRIVER", name, 1);
    }

    TempFolder folder;
    bool saved = false;
    std::string savedDriver;
};

TEST_F(SdlMixerAudioBackendTest, EffectsAndMusicPlayPauseAndStop)
{
    setDriver("dummy");
    auto backend = SdlMixerAudioBackend::open();
    ASSERT_NE(backend, nullptr);
    // Five seconds of sound, so that an effect found inactive below was stopped and did not simply
    // run out.
    std::string clack = folder.write("clack.wav", wav(22050 * 5));
    // Carries the RIFF and WAVE marks but no valid chunks, so the load has to fail on the content
    // and not on a missing file.
    std::string broken = folder.write("broken.wav", "RIFF....WAVEjunk");

    EXPECT_TRUE(backend->loadEffect(clack));
    EXPECT_FALSE(backend->loadEffect(broken));
    EXPECT_FALSE(backend->playEffect(7, folder.file("missing.wav"), false, 1.0f));

    ASSERT_TRUE(backend->playEffect(1, clack, false, 1.0f));
    ASSERT_TRUE(backend->playEffect(2, clack, true, 0.5f));
    EXPECT_TRUE(backend->isEffectActive(1));
    EXPECT_TRUE(backend->isEffectActive(2));
    backend->pauseEffect(2);
    EXPECT_TRUE(backend->isEffectActive(2)) << "a paused effect has not ended";
    backend->resumeEffect(2);
    backend->stopEffect(1);
    EXPECT_FALSE(backend->isEffectActive(1));
    EXPECT_TRUE(backend->isEffectActive(2));
    // An id that was not played counts as inactive.
    EXPECT_FALSE(backend->isEffectActive(99));
    backend->unloadEffect(clack);
    EXPECT_FALSE(backend->isEffectActive(2)) << "unloading stops what plays the sound";

    ASSERT_TRUE(backend->playMusic(clack, true, 1.0f));
    EXPECT_TRUE(backend->isMusicActive());
    backend->pauseMusic();
    EXPECT_TRUE(backend->isMusicActive());
    backend->resumeMusic();
    backend->stopMusic();
    EXPECT_FALSE(backend->isMusicActive());
    EXPECT_FALSE(backend->playMusic(broken, true, 1.0f));
}

TEST_F(SdlMixerAudioBackendTest, FallsBackToTheDummyDriverWhenTheDeviceDoesNotOpen)
{
    // SDL matches the variable against its driver names, so an unknown one makes opening fail even
    // on a machine with working sound.
    setDriver("no-such-driver");
    auto backend = SdlMixerAudioBackend::open();
    ASSERT_NE(backend, nullptr) << "the game starts with sound off rather than failing";
    EXPECT_EQ(backend->getDriverName(), "dummy");
}

TEST(PeakLimiter, QuietSumsPassAndLoudOnesFitUnderTheCeiling)
{
    struct Case
    {
        const char* what;
        float amplitude; // of a stereo square wave
        bool limited;
    } cases[] = {
        {"one quiet effect", 8000.0f, false},
        {"just under the ceiling", 30000.0f, false},
        {"a dozen loud effects summed", 12 * 30000.0f, true},
    };
    for (const Case& c : cases) {
        PeakLimiter limiter(2, 31000.0f, 4410.0f);
        // 2000 interleaved stereo frames. process() is given the frame count, not the 4000
        // samples.
        std::vector<float> in(2 * 2000);
        // i / 2 is the frame, so left and right get the same value, with the sign changing every
        // 20 frames.
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] = (i / 2) % 40 < 20 ? c.amplitude : -c.amplitude;
        std::vector<int16_t> out(in.size());
        limiter.process(in.data(), out.data(), 2000);
        int largest = 0;
        for (int16_t sample : out)
            largest = std::max(largest, std::abs(int(sample)));
        EXPECT_LE(largest, 31000) << c.what;
        if (c.limited) {
            // The dozen sum to 360000, so the gain must fall to about 0.086. A peak between 30000
            // and 31000 shows that it falls no further than needed.
            EXPECT_GT(largest, 30000) << c.what << ": softer, not silenced";
            EXPECT_LT(limiter.gain(), 1.0f) << c.what;
        } else {
            EXPECT_EQ(largest, int(c.amplitude)) << c.what << ": untouched";
            EXPECT_EQ(limiter.gain(), 1.0f) << c.what;
        }
        // Signs survive: the waveform is scaled, not folded.
        EXPECT_GT(out[0], 0) << c.what;
        // Sample 40 is the left channel of frame 20, the first frame of the negative half.
        EXPECT_LT(out[2 * 20], 0) << c.what;
    }
}

TEST(PeakLimiter, GainComesBackAfterALoudPassage)
{
    PeakLimiter limiter(1, 30000.0f, 100.0f);
    std::vector<float> loud(50, 300000.0f), quiet(2000, 1000.0f);
    std::vector<int16_t> out(2000);
    // A peak of 300000 under a ceiling of 30000 needs a gain of 0.1. The limiter keeps that gain
    // between calls, so the quiet block starts from it.
    limiter.process(loud.data(), out.data(), 50);
    EXPECT_NEAR(limiter.gain(), 0.1f, 0.001f);
    limiter.process(quiet.data(), out.data(), 2000);
    // Compared exactly: the gain has to arrive at 1, not just approach it, or quiet sound would
    // stay slightly altered.
    EXPECT_EQ(limiter.gain(), 1.0f);
    EXPECT_EQ(out.back(), 1000);
}

// Everything the device would play, as SDL_mixer hands it over last.
struct Capture
{
    // Guards samples, which SDL's audio thread appends to while the test thread polls size().
    std::mutex lock;
    std::vector<int16_t> samples;
    // Static because SDL_mixer takes a plain function pointer; the Capture itself comes back
    // through the user data argument.
    static void take(void* self, Uint8* stream, int bytes)
    {
        auto* capture = static_cast<Capture*>(self);
        std::lock_guard<std::mutex> guard(capture->lock);
        // Two bytes per sample holds only while the device is opened with 16-bit output.
        const int16_t* data = reinterpret_cast<const int16_t*>(stream);
        capture->samples.insert(capture->samples.end(), data, data + bytes / 2);
    }
    // Takes the lock itself, so it must not be called with the lock held; std::mutex is not
    // recursive.
    std::size_t size()
    {
        std::lock_guard<std::mutex> guard(lock);
        return samples.size();
    }
};

TEST_F(SdlMixerAudioBackendTest, ManyEffectsAtOnceNeverClip)
{
    setDriver("dummy");
    auto backend = SdlMixerAudioBackend::open();
    ASSERT_NE(backend, nullptr);
    // A quarter of a second at 28000. Twelve at once sum to 336000, about ten times what 16 bits
    // can hold.
    std::string clack = folder.write("loud.wav", wav(22050 / 4, 28000));
    Capture capture;
    Mix_SetPostMix(Capture::take, &capture);
    // Two bursts of twelve, the second on channels the first has left.
    for (int burst = 0; burst < 2; ++burst) {
        std::size_t before = capture.size();
        // Ids run from 1 to 12 and then from 101 to 112, so the second burst does not reuse the
        // first one's.
        for (unsigned int id = 1; id <= 12; ++id)
            ASSERT_TRUE(backend->playEffect(100 * burst + id, clack, false, 1.0f));
        // Progress is measured in captured samples; the deadline keeps a driver that delivers
        // nothing from hanging the test, and the size check below then reports it.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (capture.size() < before + 44100 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Unhooked while capture still exists: it is destroyed before backend, whose audio thread
    // would otherwise go on writing to it.
    Mix_SetPostMix(nullptr, nullptr);
    std::lock_guard<std::mutex> guard(capture.lock);
    ASSERT_GE(capture.samples.size(), 2u * 44100) << "the dummy driver delivers output";
    int largest = 0;
    for (int16_t sample : capture.samples)
        largest = std::max(largest, std::abs(int(sample)));
    // Samples cut off at the 16-bit limit would sit at exactly 32767.
    EXPECT_LT(largest, 32767) << "nothing at full scale";
    EXPECT_GT(largest, 20000) << "the burst is still loud";
}

} // namespace
} // namespace engine::test
