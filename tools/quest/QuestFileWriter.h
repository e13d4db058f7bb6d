#pragma once

#include <string>
#include <vector>

// Builds the scrambled quest file from the entries of the stage source.
class QuestFileWriter
{
public:
    // The file's bytes, or false with a message naming the first bad stage
    // (an entry that does not parse, or holds a "," '"' or '#' that would
    // change how the file splits).
    static bool build(const std::vector<std::string>& entries, std::string& bytes, std::string& error);
    // Reads the source and writes the file; nothing is written on failure.
    static bool writeFromSource(const std::string& sourcePath, const std::string& outPath, std::string& error);
};
