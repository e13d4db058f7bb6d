/*
 * Gives the fuzz targets a scratch folder made on first use and kept for the whole process, a
 * plain file writer and a property check. Targets join file names onto the folder's path, so it
 * ends in '/'.
 */
#include "FuzzTarget.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace fuzz {

namespace {

struct Scratch
{
    std::string path;
    Scratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pocketpool-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path = pattern + "/";
    }
    ~Scratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

} // namespace

const std::string& scratchFolder()
{
    static Scratch scratch;
    return scratch.path;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::path full(path);
    // A folder that cannot be made doesn't throw here.
    std::error_code ec;
    std::filesystem::create_directories(full.parent_path(), ec);
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

void require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz: property broken: %s\n", what);
    // Aborting, unlike returning an error, makes libFuzzer keep the input as a crash.
    std::abort();
}

} // namespace fuzz
