#pragma once

#include <string>
#include <vector>

// The plain-text stage source: one quest entry per line; blank lines and
// lines starting with "//" are notes. Stage k is the k-th entry line.
class StageSource
{
public:
    // Reads the entry lines of a file; false when it cannot be read.
    static bool read(const std::string& path, std::vector<std::string>& entries);
    // Writes the text to path through a temporary file renamed into place.
    static bool writeFile(const std::string& path, const std::string& bytes);
};
