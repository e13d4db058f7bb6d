/*
 * The constructor makes a uniquely named folder and keeps its path with a final '/'; reading and
 * writing join names straight onto that path, and the destructor removes the whole tree.
 */
#include "testing/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

TempFolder::TempFolder(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp fills in the six X's in place, so afterwards `pattern` holds the real name.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder " + pattern);
    m_path = pattern + "/";
}

TempFolder::~TempFolder()
{
    // With an error code, a failed removal doesn't throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string TempFolder::write(const std::string& name, const std::string& bytes) const
{
    const std::filesystem::path full = m_path + name;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full.string();
}

std::string TempFolder::read(const std::string& name) const
{
    std::ifstream in(m_path + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
