// Every file of the built sound list loads through SDL_mixer, the library the game plays it with.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string RES = POCKETPOOL_RES_DIR;

// (key, file) pairs of the sound list's root dictionary; empty when it does not parse.
std::vector<std::pair<std::string, std::string>> readSoundList()
{
    std::vector<std::pair<std::string, std::string>> entries;
    pugi::xml_document doc;
    if (!doc.load_file((RES + "/raw/SoundEffects.plist").c_str()))
        return entries;
    pugi::xml_node dict = doc.child("plist").child("dict");
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        pugi::xml_node value = key.next_sibling();
        if (!value || std::strcmp(value.name(), "string") != 0)
            return {};
        entries.emplace_back(key.text().get(), value.text().get());
    }
    return entries;
}

class MixerLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Decoding needs an open mixer but no sound card.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
    }
    void TearDown() override
    {
        Mix_CloseAudio();
        SDL_Quit();
    }
};

TEST_F(MixerLoad, EverySoundLoadsAsAShortChunk)
{
    const auto entries = readSoundList();
    ASSERT_FALSE(entries.empty()) << "raw/SoundEffects.plist is missing or malformed";
    for (const auto& [key, file] : entries) {
        SCOPED_TRACE(key + " -> " + file);
        Mix_Chunk* chunk = Mix_LoadWAV((RES + "/mfx/" + file).c_str());
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        int rate = 0, channels = 0;
        Uint16 format = 0;
        ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
        const double bytesPerSecond = rate * channels * (SDL_AUDIO_BITSIZE(format) / 8);
        const double seconds = chunk->alen / bytesPerSecond;
        EXPECT_GT(seconds, 0.02);
        EXPECT_LT(seconds, 3.0);
        Mix_FreeChunk(chunk);
    }
}

} // namespace
