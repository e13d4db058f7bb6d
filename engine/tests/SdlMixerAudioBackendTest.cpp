// Sound through SDL_mixer on SDL's dummy driver (ctest sets it), and the
// fallback when the configured driver cannot open.
#include "IoTempFolder.h"

#include "engine/SdlMixerAudioBackend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace engine::test {
namespace {

// A mono 16-bit WAV of `samples` samples at 22050 Hz.
std::string wav(uint32_t samples)
{
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    uint32_t data = samples * 2;
    std::string out = "RIFF" + le32(36 + data) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(22050)
                    + le32(44100) + le16(2) + le16(16) + "data" + le32(data);
    for (uint32_t i = 0; i < samples; ++i)
        out += le16(uint16_t((i % 50) < 25 ? 8000 : -8000));
    return out;
}

class SdlMixerAudioBackendTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        SDL_ResetHints();
        if (saved)
            setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }
    void setDriver(const char* name)
    {
        if (const char* current = std::getenv("SDL_AUDIODRIVER")) {
            saved = true;
            savedDriver = current;
        }
        setenv("SDL_AUDIODRIVER", name, 1);
    }

    IoTempFolder folder;
    bool saved = false;
    std::string savedDriver;
};

TEST_F(SdlMixerAudioBackendTest, EffectsAndMusicPlayPauseAndStop)
{
    setDriver("dummy");
    auto backend = SdlMixerAudioBackend::open();
    ASSERT_NE(backend, nullptr);
    std::string clack = folder.write("clack.wav", wav(22050 * 5));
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
    setDriver("no-such-driver");
    auto backend = SdlMixerAudioBackend::open();
    ASSERT_NE(backend, nullptr) << "the game starts with sound off rather than failing";
    EXPECT_EQ(backend->getDriverName(), "dummy");
}

} // namespace
} // namespace engine::test
