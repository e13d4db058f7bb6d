/*
 * Loads the entry lines of a text file and saves whole files. Saving goes to path plus ".tmp"
 * first, so a failed write leaves the old file alone.
 */
#include "tools/quest/StageSource.h"

#include <cstdio>
#include <fstream>
#include <sstream>

bool StageSource::read(const std::string& path, std::vector<std::string>& entries)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    entries.clear();
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Leading blanks are dropped and trailing ones kept. An indented "//" still marks a note;
        // one later in the line does not.
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line.compare(first, 2, "//") == 0)
            continue;
        entries.push_back(line.substr(first));
    }
    // Reaching the end sets eof and fail but not bad, so only a real read error gives false.
    return !in.bad();
}

bool StageSource::writeFile(const std::string& path, const std::string& bytes)
{
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Flushed so that buffered write errors show before the rename.
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}
