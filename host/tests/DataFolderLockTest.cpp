/*
 * Tests that a data folder has one lock holder at a time and that further windows get folder names
 * with a number.
 */
#include "host/DataFolderLock.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using host::DataFolderLock;

TEST(DataFolderLock, OneHolderAtATimeAndTheLockGoesWithItsHolder)
{
    TempFolder folder("pocketpool-lock");
    DataFolderLock first;
    ASSERT_TRUE(first.acquire(folder.path()));
    {
        DataFolderLock second;
        // Both locks live in this one process, so the lock has to keep out another object as well
        // as another process.
        EXPECT_FALSE(second.acquire(folder.path())) << "a second window on the same folder";
        EXPECT_FALSE(second.held());
        first.release();
        EXPECT_TRUE(second.acquire(folder.path())) << "free again once the first let go";
        EXPECT_FALSE(first.acquire(folder.path()));
    }
    // `second` still held the lock when its block ended, so its destructor must have freed it.
    EXPECT_TRUE(first.acquire(folder.path())) << "a holder that goes away drops the lock";
}

TEST(DataFolderLock, AFolderThatIsNotThereCannotBeLocked)
{
    TempFolder folder("pocketpool-lock");
    DataFolderLock lock;
    EXPECT_FALSE(lock.acquire(folder.file("missing/inner")));
}

TEST(DataFolderLock, LaterWindowsGetNumberedFolders)
{
    struct Case
    {
        const char* folder;
        int n;
        const char* expected;
    };
    // Number 1 keeps the name, and a higher one goes before a trailing slash: "pocketpool/" with
    // 12 gives "pocketpool-12/".
    const Case cases[] = {
        {"/home/p/.local/share/pocketpool/", 1, "/home/p/.local/share/pocketpool/"},
        {"/home/p/.local/share/pocketpool/", 2, "/home/p/.local/share/pocketpool-2/"},
        {"/home/p/.local/share/pocketpool", 3, "/home/p/.local/share/pocketpool-3"},
        {"pocketpool/", 12, "pocketpool-12/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataFolderLock::numbered(c.folder, c.n), c.expected) << c.folder << " " << c.n;
}

} // namespace
