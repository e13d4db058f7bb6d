// The save file as the game reads it at start, then the heart arithmetic on
// what it held.
#include "FuzzTarget.h"

#include "app/SaveData.h"
#include "app/SaveDataFile.h"
#include "engine/FileUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = engine::FileUtils::getInstance()->setWritablePath(fuzz::scratchFolder());
    fuzz::require(ready, "the scratch folder is writable");
    fuzz::writeFile(fuzz::scratchFolder() + SaveDataFile::FILE_NAME, fuzz::text(data, size));
    SaveData record;
    if (!SaveDataFile::load(record))
        return 0;
    (void)record.toJsonStr();
    (void)record.checkChargeTime();
    (void)record.useHeart();
    (void)record.checkHeartCharge();
    return 0;
}
