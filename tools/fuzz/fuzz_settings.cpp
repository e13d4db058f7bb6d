// The settings file, read as the game reads it at start.
#include "FuzzTarget.h"

#include "engine/UserDefault.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = fuzz::scratchFolder() + engine::UserDefault::FILE_NAME;
    fuzz::writeFile(path, fuzz::text(data, size));
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->reloadFromPath(path);
    // The game's own keys, in every type the game reads.
    for (const char* key : {"plcnt", "snd_on", "music_on", "agree", "x"}) {
        (void)settings->getIntegerForKey(key, 1);
        (void)settings->getBoolForKey(key, true);
        (void)settings->getFloatForKey(key, 1.0f);
        (void)settings->getDoubleForKey(key, 1.0);
        (void)settings->getStringForKey(key, "");
    }
    return 0;
}
