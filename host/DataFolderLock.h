// One running game per data folder. Two windows on one folder would write the
// same save file and sign in with the same player id, and the broker keeps
// only one connection per id, so they would keep pushing each other off.
// The lock is an advisory flock on a file in the folder: the system drops it
// when the process ends, however it ends.
#pragma once

#include <string>

namespace host {

class DataFolderLock
{
public:
    static constexpr const char* LOCK_FILE = "running.lock";

    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Locks `folder` (which must exist) for this object; false when another
    // holder has it or the lock file cannot be opened. A held lock is let go first.
    bool acquire(const std::string& folder);
    void release();
    bool held() const { return m_fd >= 0; }

    // The folder for the n-th window (n from 1): `folder` itself, then
    // `folder`-2, `folder`-3 ... (a trailing '/' is kept).
    static std::string numbered(const std::string& folder, int n);

private:
    int m_fd = -1;
};

} // namespace host
