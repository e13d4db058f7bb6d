/*
 * Turns names relative to the writable path into full paths and reads or writes whole files there.
 * Saving and loading both go through writablePathFor first, and an empty answer from it ends the
 * call. Loading then asks bExistFile before it reads the bytes; saving hands them to
 * writeFileAtomic.
 */
#include "app/utils.h"

#include "engine/FileUtils.h"

#include <fstream>
#include <iterator>
#include <new>
#include <sys/stat.h>

namespace {

// The full path of name in the writable path, or "" when the name could leave
// that folder (or there is no writable path).
std::string writablePathFor(const char* name)
{
    if (name == nullptr || *name == '\0' || *name == '/')
        return {};
    std::string n(name);
    size_t start = 0;
    // Checks the name part by part, so "a/../b" is refused while "a..b" passes. The last part sets
    // start to size + 1, which ends the loop.
    while (start <= n.size()) {
        size_t end = n.find('/', start);
        if (end == std::string::npos)
            end = n.size();
        std::string part = n.substr(start, end - start);
        if (part == "..")
            return {};
        start = end + 1;
    }
    if (n.back() == '/')
        return {};
    const std::string& root = engine::FileUtils::getInstance()->getWritablePath();
    if (root.empty())
        return {};
    // No separator is put in here, so the root has to end with one.
    return root + n;
}

} // namespace

namespace utils {

bool saveFile(const char* name, const void* data, int len)
{
    if (len < 0 || (data == nullptr && len > 0))
        return false;
    std::string path = writablePathFor(name);
    if (path.empty())
        return false;
    return engine::FileUtils::writeFileAtomic(path, data, static_cast<size_t>(len));
}

unsigned char* loadFile(const char* name, const char* mode, unsigned long* len)
{
    // Cleared first, so that a null return leaves the length at 0.
    if (len != nullptr)
        *len = 0;
    std::string path = writablePathFor(name);
    if (path.empty() || !bExistFile(path.c_str()))
        return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || bytes.empty())
        return nullptr;
    // One byte more than the contents, for the closing zero that *len does not count.
    auto* buffer = new (std::nothrow) unsigned char[bytes.size() + 1];
    if (buffer == nullptr)
        return nullptr;
    std::copy(bytes.begin(), bytes.end(), buffer);
    buffer[bytes.size()] = 0;
    if (len != nullptr)
        *len = static_cast<unsigned long>(bytes.size());
    return buffer;
}

bool bExistFile(const char* path)
{
    if (path == nullptr || *path == '\0')
        return false;
    struct stat st
    {
    };
    // Rules out folders and devices; opening the file afterwards shows that it can be read.
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

} // namespace utils
