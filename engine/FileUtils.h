// File lookup and whole-file access. Relative names are looked up through an
// ordered list of search paths, each relative to the resource root unless it
// is absolute; files the game writes live in the writable path. Paths are
// set on the main thread at start; lookups and reads may then run on any thread.
#pragma once

#include <cstddef>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace engine {

class FileUtils
{
public:
    static FileUtils* getInstance();
    // Deletes the instance; the next getInstance starts from defaults.
    static void destroyInstance();

    // Folder that relative search paths are resolved against ("" = current
    // folder), before or after they are added. Stored with a trailing '/'.
    // The root itself is searched after every search path.
    void setResourceRoot(const std::string& root);
    const std::string& getResourceRoot() const { return m_resourceRoot; }

    // Replaces the search paths; searched in this order.
    void setSearchPaths(const std::vector<std::string>& paths);
    // Appends one search path (or puts it first when `front`). Duplicates are ignored.
    void addSearchPath(const std::string& path, bool front = false);
    // The search paths as resolved folders, each ending in '/'.
    const std::vector<std::string>& getSearchPaths() const { return m_searchPaths; }

    // Folder for files the game writes; created when missing. Stored with a
    // trailing '/'. False (and the path left unchanged) when it cannot be created.
    bool setWritablePath(const std::string& path);
    // "" until set: files meant for it are then not written.
    const std::string& getWritablePath() const { return m_writablePath; }
    // The desktop's usual data folder for the game ($XDG_DATA_HOME or
    // ~/.local/share, then "pocketpool/"); nothing is created.
    static std::string defaultWritablePath();

    // Absolute names pass through when the file exists; relative names give the
    // first search path (then the root) that holds the file; "" when none does.
    std::string fullPathForFilename(const std::string& filename) const;
    // True when fullPathForFilename finds a regular file.
    bool isFileExist(const std::string& filename) const;
    static bool isAbsolutePath(const std::string& path);

    // Whole file, looked up as above. Empty, with one log line, when missing or
    // unreadable.
    std::vector<unsigned char> getFileData(const std::string& filename) const;
    std::string getStringFromFile(const std::string& filename) const;

    // Writes `size` bytes to `path` through a temporary file in the same folder
    // (flushed to disk, then renamed over `path`), so `path` holds either the
    // old or the new contents. The file gets `mode` less the umask (0600 for
    // secrets: the temporary is private from its creation). False, with a log
    // line, on any failure.
    static bool writeFileAtomic(const std::string& path, const void* data, std::size_t size, unsigned mode = 0666);
    static bool writeStringAtomic(const std::string& path, const std::string& text);
    // Deletes one file; true when it is gone afterwards.
    static bool removeFile(const std::string& path);

private:
    FileUtils() = default;

    std::string resolveSearchPath(const std::string& path) const;
    void resolveSearchPaths();
    void logOnce(const std::string& message) const;

    std::string m_resourceRoot;
    std::vector<std::string> m_givenSearchPaths; // as given
    std::vector<std::string> m_searchPaths;      // resolved
    std::string m_writablePath;
    mutable std::mutex m_logMutex;
    mutable std::set<std::string> m_logged; // guarded by m_logMutex
};

} // namespace engine
