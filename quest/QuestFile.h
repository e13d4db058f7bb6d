#pragma once

#include "quest/QuestData.h"

#include <string>
#include <vector>

// The quest file: scrambled text, entries at ",", one stage per entry.
class QuestFile
{
public:
    // Path of the file among the resource directories.
    static constexpr const char* PATH = "raw/tarsel_data.dat";

    // Splits at every separator; empty pieces count, a separator at the very
    // end adds no empty piece.
    static std::vector<std::string> split(const std::string& text, char separator);
    // Deletes every double quote and every '#'.
    static std::string strip(const std::string& text);
    // The plain text of the file's bytes: unscrambled, up to the first zero byte.
    static std::string decode(const std::string& fileBytes);
    // The file's bytes for a plain text.
    static std::string encode(const std::string& text);
    // The entries of a plain text (quotes and '#' removed, split at ",").
    static std::vector<std::string> entries(const std::string& text);
    // Loads stage `index` from the file's bytes into `out`. False (and `out`
    // unchanged) when the index is outside the entries or the entry is malformed.
    static bool loadStage(const std::string& fileBytes, int index, QuestData& out);
    // The number of entries in the file's bytes.
    static int stageCount(const std::string& fileBytes);
};
