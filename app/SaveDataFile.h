#pragma once

#include <string>

class SaveData;

// The save file "rerozor.ura" in the writable path: the record's JSON form
// with every byte XOR-ed with build::FILE_XOR_MASK.
class SaveDataFile
{
public:
    static constexpr const char* FILE_NAME = "rerozor.ura";

    // Reads the file into data. A missing, empty or unreadable file, or one that
    // is not a JSON object once unscrambled, leaves data as it was (false).
    static bool load(SaveData& data);
    // Writes data's JSON form; false, with the old file kept, on failure.
    static bool save(const SaveData& data);
    // XORs every byte with the file mask (its own inverse).
    static void scramble(std::string& bytes);
};
