/*
 * Turns file names into paths by trying folders in order, reads whole files, and replaces files by
 * way of a temporary one. The search folders are kept twice, as given and as resolved, and the
 * resolved list is rebuilt when the root or the given list changes. Reads go through
 * fullPathForFilename, while writes and deletes take their path as it stands and touch no instance
 * state. Failed reads are logged once per message, behind a mutex, because readers on several
 * threads share the set of messages.
 */
#include "engine/FileUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

FileUtils* s_instance = nullptr;

// An empty path stays empty, so a name joined to it remains relative to the current folder instead
// of landing under '/'.
std::string withSlash(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

bool isRegularFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Gives "." for "a.txt", "/" for "/a.txt" and "/d" for "/d/a.txt".
std::string folderOf(const std::string& path)
{
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop moves on by the number taken. EINTR
        // means a signal came before anything was written, and the same call is repeated.
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

FileUtils* FileUtils::getInstance()
{
    if (!s_instance)
        s_instance = new FileUtils();
    return s_instance;
}

void FileUtils::destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

void FileUtils::setResourceRoot(const std::string& root)
{
    m_resourceRoot = withSlash(root);
    resolveSearchPaths();
}

std::string FileUtils::resolveSearchPath(const std::string& path) const
{
    if (isAbsolutePath(path))
        return withSlash(path);
    return withSlash(m_resourceRoot + path);
}

void FileUtils::resolveSearchPaths()
{
    // Starting again from the given paths lets a later change of root move the relative ones:
    // "img" is "res/img/" under root "res/" and "alt/img/" under "alt/". Spellings that resolve
    // alike, such as "img" and "img/", keep only the first position.
    m_searchPaths.clear();
    for (const std::string& path : m_givenSearchPaths) {
        std::string resolved = resolveSearchPath(path);
        if (std::find(m_searchPaths.begin(), m_searchPaths.end(), resolved) == m_searchPaths.end())
            m_searchPaths.push_back(resolved);
    }
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths)
{
    m_givenSearchPaths = paths;
    resolveSearchPaths();
}

void FileUtils::addSearchPath(const std::string& path, bool front)
{
    std::string resolved = resolveSearchPath(path);
    // The comparison uses the resolved form, and a folder already listed keeps its position even
    // when `front` is set.
    if (std::find(m_searchPaths.begin(), m_searchPaths.end(), resolved) != m_searchPaths.end())
        return;
    if (front)
        m_givenSearchPaths.insert(m_givenSearchPaths.begin(), path);
    else
        m_givenSearchPaths.push_back(path);
    resolveSearchPaths();
}

bool FileUtils::setWritablePath(const std::string& path)
{
    if (path.empty()) {
        m_writablePath.clear();
        return true;
    }
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // Success is judged by the folder being there, because create_directories also returns false
    // for one that already existed.
    if (!std::filesystem::is_directory(path, ec)) {
        std::fprintf(stderr, "FileUtils: cannot create the writable folder %s\n", path.c_str());
        return false;
    }
    m_writablePath = withSlash(path);
    return true;
}

std::string FileUtils::defaultWritablePath()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative value is passed over, as the XDG base directory rules require, and HOME is tried
    // next.
    if (xdg && isAbsolutePath(xdg))
        return withSlash(xdg) + "pocketpool/";
    const char* home = std::getenv("HOME");
    if (home && isAbsolutePath(home))
        return withSlash(home) + ".local/share/pocketpool/";
    return "pocketpool/";
}

bool FileUtils::isAbsolutePath(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const
{
    if (filename.empty())
        return "";
    if (isAbsolutePath(filename))
        return isRegularFile(filename) ? filename : "";
    for (const std::string& folder : m_searchPaths) {
        std::string candidate = folder + filename;
        if (isRegularFile(candidate))
            return candidate;
    }
    std::string candidate = m_resourceRoot + filename;
    if (isRegularFile(candidate))
        return candidate;
    return "";
}

bool FileUtils::isFileExist(const std::string& filename) const
{
    return !fullPathForFilename(filename).empty();
}

void FileUtils::logOnce(const std::string& message) const
{
    std::lock_guard<std::mutex> lock(m_logMutex);
    if (m_logged.insert(message).second)
        std::fprintf(stderr, "FileUtils: %s\n", message.c_str());
}

std::vector<unsigned char> FileUtils::getFileData(const std::string& filename) const
{
    std::string path = fullPathForFilename(filename);
    if (path.empty()) {
        logOnce("file not found: " + filename);
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        logOnce("cannot open " + path);
        return {};
    }
    // The parentheses around the first iterator keep this line from being parsed as a function
    // declaration.
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        logOnce("cannot read " + path);
        return {};
    }
    return data;
}

// An empty result can mean an empty file or a failed read; callers that need to tell a missing
// file apart can ask isFileExist.
std::string FileUtils::getStringFromFile(const std::string& filename) const
{
    std::vector<unsigned char> data = getFileData(filename);
    return std::string(data.begin(), data.end());
}

bool FileUtils::writeFileAtomic(const std::string& path, const void* data, std::size_t size, unsigned mode)
{
    if (path.empty()) {
        std::fprintf(stderr, "FileUtils: write without a file name\n");
        return false;
    }
    std::string tempPath = path + ".tmpXXXXXX";
    // mkstemp fills in the X's in place, so tempPath holds the real name from here on. Sharing the
    // folder of `path` keeps both names on one file system, which rename needs.
    int fd = ::mkstemp(tempPath.data());
    if (fd < 0) {
        std::fprintf(stderr, "FileUtils: cannot create a temporary file for %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    // mkstemp makes the file private; settings and saves follow the usual umask.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, static_cast<mode_t>(mode) & 0777 & ~mask);

    // The data must reach the disk before the rename; otherwise a crash could leave `path` naming
    // a file whose contents were never stored.
    bool ok = writeAll(fd, static_cast<const char*>(data), size) && ::fsync(fd) == 0;
    // close stands first in the expression so that it runs even after a failed write and the
    // descriptor is not leaked.
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(tempPath.c_str(), path.c_str()) != 0)
        ok = false;
    if (!ok) {
        std::fprintf(stderr, "FileUtils: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        ::unlink(tempPath.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dirFd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    // The new contents are already in place here, so failing to open the folder does not change
    // the result.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool FileUtils::writeStringAtomic(const std::string& path, const std::string& text)
{
    return writeFileAtomic(path, text.data(), text.size());
}

bool FileUtils::removeFile(const std::string& path)
{
    if (::unlink(path.c_str()) == 0 || errno == ENOENT)
        return true;
    std::fprintf(stderr, "FileUtils: cannot delete %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

} // namespace engine
