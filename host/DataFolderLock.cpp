/*
 * Gives a data folder one holder at a time through an flock on a file in it; the open descriptor
 * m_fd carries the lock and is -1 when none is held.
 */
#include "host/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace host {

DataFolderLock::~DataFolderLock()
{
    release();
}

bool DataFolderLock::acquire(const std::string& folder)
{
    release();
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += LOCK_FILE;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // LOCK_NB makes a taken lock fail at once instead of waiting for its holder.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void DataFolderLock::release()
{
    if (m_fd < 0)
        return;
    ::close(m_fd); // closing drops the flock
    m_fd = -1;
}

std::string DataFolderLock::numbered(const std::string& folder, int n)
{
    if (n <= 1)
        return folder;
    std::string base = folder;
    // The slash is set aside so the number joins the name: "data/" with 2 gives "data-2/".
    const bool slash = !base.empty() && base.back() == '/';
    if (slash)
        base.pop_back();
    return base + "-" + std::to_string(n) + (slash ? "/" : "");
}

} // namespace host
