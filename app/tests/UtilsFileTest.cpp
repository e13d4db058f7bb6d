/*
 * Checks saving, loading and looking up files inside the writable folder that the fixture sets up
 * for a test. saveFile and loadFile take names relative to that folder, while bExistFile takes a
 * full path, hence the path() calls. readRaw and writeRaw reach the same folder without utils, so
 * an error in saving cannot be hidden by a matching error in loading.
 */
#include "TempWritablePath.h"

#include "app/utils.h"

#include <csignal>
#include <memory>
#include <sys/resource.h>

using UtilsFile = TempWritablePath;

TEST_F(UtilsFile, SavesAndLoadsWholeFiles)
{
    const std::string bytes("bin\0ary\xFF", 8);
    ASSERT_TRUE(utils::saveFile("data.bin", bytes.data(), int(bytes.size())));
    unsigned long len = 0;
    std::unique_ptr<unsigned char[]> loaded(utils::loadFile("data.bin", "rb", &len));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(loaded.get()), len), bytes);
    EXPECT_EQ(loaded[len], 0) << "a zero byte follows the contents";

    // Saving again replaces the contents, never appends.
    ASSERT_TRUE(utils::saveFile("data.bin", "xy", 2));
    EXPECT_EQ(readRaw("data.bin"), "xy");
    EXPECT_TRUE(utils::bExistFile(path("data.bin").c_str()));
}

TEST_F(UtilsFile, MissingOrEmptyFilesLoadAsNull)
{
    // Starting from 99 shows that a failed load sets the length to 0 instead of leaving it alone.
    unsigned long len = 99;
    EXPECT_EQ(utils::loadFile("missing", "rb", &len), nullptr);
    EXPECT_EQ(len, 0u);
    writeRaw("empty", "");
    EXPECT_EQ(utils::loadFile("empty", "rb", &len), nullptr);
    EXPECT_FALSE(utils::bExistFile(path("missing").c_str()));
    EXPECT_FALSE(utils::bExistFile(m_dir.c_str())) << "a folder is not a file";
    EXPECT_FALSE(utils::bExistFile(""));
}

TEST_F(UtilsFile, RefusesNamesOutsideTheWritablePath)
{
    // "sub/../../outside" starts in a subfolder but climbs one level too far, and "folder/" ends
    // without a file name.
    const char* names[] = {"", "/tmp/pocketpool-outside", "../outside", "sub/../../outside", "..", "folder/"};
    for (const char* name : names) {
        EXPECT_FALSE(utils::saveFile(name, "x", 1)) << name;
        EXPECT_EQ(utils::loadFile(name, "rb", nullptr), nullptr) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(m_dir).parent_path().parent_path() / "outside"));
    EXPECT_FALSE(utils::saveFile("bad-length", "x", -1));
    EXPECT_FALSE(utils::saveFile("null-data", nullptr, 4));
    EXPECT_TRUE(utils::saveFile("zero-length", nullptr, 0));
}

TEST_F(UtilsFile, AFullDiskKeepsTheOldFile)
{
    ASSERT_TRUE(utils::saveFile("keep.txt", "old", 3));
    // A file-size limit makes the write fail the way a full disk does.
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // The default action of SIGXFSZ ends the process; with the signal ignored, the write past the
    // limit returns an error that saveFile can report.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Lowering just the soft limit lets it be raised again without privileges; 16 bytes leave room
    // for "old" but not for the 1000 bytes below.
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string big(1000, 'n');
    const bool saved = utils::saveFile("keep.txt", big.data(), int(big.size()));
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(readRaw("keep.txt"), "old");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1) << "no temporary file is left behind";
}

TEST_F(UtilsFile, NothingIsWrittenWithoutAWritablePath)
{
    engine::FileUtils::destroyInstance();
    // Both calls must fail here rather than fall back to some other folder.
    EXPECT_FALSE(utils::saveFile("data.bin", "x", 1));
    EXPECT_EQ(utils::loadFile("data.bin", "rb", nullptr), nullptr);
}
