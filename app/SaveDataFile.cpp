/*
 * Moves a SaveData record to and from its file: save scrambles the JSON text, and load applies the
 * same XOR to get it back, so changing the mask makes existing files unreadable.
 */
#include "app/SaveDataFile.h"

#include "app/BuildConstants.h"
#include "app/SaveData.h"
#include "app/utils.h"

#include <memory>

bool SaveDataFile::load(SaveData& data)
{
    unsigned long len = 0;
    std::unique_ptr<unsigned char[]> bytes(utils::loadFile(FILE_NAME, "rb", &len));
    if (!bytes || len == 0)
        return false;
    // Built by length, because a byte equal to the mask is stored as zero.
    std::string text(reinterpret_cast<const char*>(bytes.get()), len);
    scramble(text);
    return data.setfromJsonString(text);
}

bool SaveDataFile::save(const SaveData& data)
{
    std::string text = data.toJsonStr();
    scramble(text);
    return utils::saveFile(FILE_NAME, text.data(), static_cast<int>(text.size()));
}

void SaveDataFile::scramble(std::string& bytes)
{
    for (char& c : bytes)
        c = static_cast<char>(static_cast<unsigned char>(c) ^ build::FILE_XOR_MASK);
}
