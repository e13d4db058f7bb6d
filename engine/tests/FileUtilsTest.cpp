/*
 * Exercises the file helper against real files in a temporary folder: looking names up along
 * search paths, reading, choosing a writable folder, writing atomically and removing. The fixture
 * makes that folder the resource root of the shared FileUtils instance before a test and destroys
 * the instance afterwards. Lookup and writable-path tests go through this instance, whereas atomic
 * writes are static calls with full paths.
 */
#include "engine/FileUtils.h"

#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace engine {
namespace {

class FileUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        files = FileUtils::getInstance();
        files->setResourceRoot(folder.path());
    }
    // The instance is shared by the process, so its root and search paths would otherwise leak
    // into the next test.
    void TearDown() override { FileUtils::destroyInstance(); }

    TempFolder folder;
    // Borrowed from getInstance() and not valid after TearDown.
    FileUtils* files = nullptr;
};

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrderThenTheRoot)
{
    // The same name in several folders: the earliest search path wins.
    folder.write("gfx/small/pic.png", "small");
    folder.write("gfx/default/pic.png", "default");
    folder.write("gfx/default/only_default.png", "default");
    folder.write("gfx/en/only_en.png", "en");
    folder.write("gfx/en/pic.png", "en");
    folder.write("raw/string_e.xml", "root");
    folder.write("gfx/en/raw/string_e.xml", "en");
    // The order of these calls is the order of the search. A file in gfx/small hides the ones of
    // the same name in gfx/default and gfx/en.
    files->addSearchPath("gfx/small");
    files->addSearchPath("gfx/default");
    files->addSearchPath("gfx/en");

    struct Case
    {
        const char* name;
        std::string expected;
    };
    // raw/string_e.xml exists in gfx/en and in the root, and the root comes last. Missing and
    // empty names both give an empty path.
    const Case cases[] = {
        {"pic.png", folder.file("gfx/small/pic.png")},
        {"only_default.png", folder.file("gfx/default/only_default.png")},
        {"only_en.png", folder.file("gfx/en/only_en.png")},
        {"raw/string_e.xml", folder.file("gfx/en/raw/string_e.xml")},
        {"missing.png", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files->fullPathForFilename(c.name), c.expected);
        EXPECT_EQ(files->isFileExist(c.name), !c.expected.empty());
    }

    // The name was already looked up above, so this also shows that an earlier answer is not
    // reused once its file has gone.
    FileUtils::getInstance()->removeFile(folder.file("gfx/en/raw/string_e.xml"));
    EXPECT_EQ(files->fullPathForFilename("raw/string_e.xml"), folder.file("raw/string_e.xml"));
}

TEST_F(FileUtilsTest, AddSearchPathFrontDuplicatesAndReplacement)
{
    files->addSearchPath("a");
    files->addSearchPath("b/");
    files->addSearchPath("a"); // ignored
    files->addSearchPath("c", true);
    // "c" was added with the front flag and leads the list. Paths are made absolute and end in one
    // slash, whether or not they were given with it.
    std::vector<std::string> expected = {folder.file("c/"), folder.file("a/"), folder.file("b/")};
    EXPECT_EQ(files->getSearchPaths(), expected);

    // Replaces the whole list. None of these folders exist, which does not matter for setting
    // them.
    files->setSearchPaths({"/abs/path", "rel"});
    expected = {"/abs/path/", folder.file("rel/")};
    EXPECT_EQ(files->getSearchPaths(), expected);

    // A root set later moves the relative paths with it.
    files->setResourceRoot("/other/root");
    expected = {"/abs/path/", "/other/root/rel/"};
    EXPECT_EQ(files->getSearchPaths(), expected);
}

TEST_F(FileUtilsTest, AbsoluteNamesPassThroughOnlyWhenTheFileExists)
{
    std::string path = folder.write("x/abs.bin", "1");
    EXPECT_EQ(files->fullPathForFilename(path), path);
    EXPECT_EQ(files->fullPathForFilename(folder.file("x/none.bin")), "");
    // A folder is not a file.
    EXPECT_EQ(files->fullPathForFilename(folder.file("x")), "");
    EXPECT_FALSE(files->isFileExist("x"));
}

TEST_F(FileUtilsTest, WholeFileReadsAndMissingFilesGiveEmpty)
{
    // The length is given because the text contains a zero byte; without it the string would stop
    // after "a". The 0xff byte shows that data is not treated as text.
    std::string bytes("a\0b\xff\n", 5);
    folder.write("data.bin", bytes);
    std::vector<unsigned char> data = files->getFileData("data.bin");
    EXPECT_EQ(std::string(data.begin(), data.end()), bytes);
    EXPECT_EQ(files->getStringFromFile("data.bin"), bytes);
    EXPECT_TRUE(files->getFileData("nothing.bin").empty());
    EXPECT_EQ(files->getStringFromFile("nothing.bin"), "");
}

TEST_F(FileUtilsTest, WritablePathIsCreatedAndEndsInSlash)
{
    EXPECT_EQ(files->getWritablePath(), "");
    // Neither data nor data/deeper exists yet, so both levels have to be created.
    std::string wanted = folder.file("data/deeper");
    ASSERT_TRUE(files->setWritablePath(wanted));
    EXPECT_EQ(files->getWritablePath(), wanted + "/");
    struct stat st;
    ASSERT_EQ(::stat(wanted.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));

    // A path under a regular file cannot be created: the old path stays.
    folder.write("plain", "x");
    EXPECT_FALSE(files->setWritablePath(folder.file("plain/sub")));
    EXPECT_EQ(files->getWritablePath(), wanted + "/");
}

TEST_F(FileUtilsTest, AtomicWriteReplacesContentsAndLeavesNoTemporaryFile)
{
    std::string path = folder.file("save.dat");
    ASSERT_TRUE(FileUtils::writeStringAtomic(path, "first"));
    EXPECT_EQ(folder.read("save.dat"), "first");
    // Six bytes with a zero in the middle: the length must come from the string object, not from a
    // terminator.
    ASSERT_TRUE(FileUtils::writeStringAtomic(path, std::string("sec\0nd", 6)));
    EXPECT_EQ(folder.read("save.dat"), std::string("sec\0nd", 6));
    // No data and length 0 is a valid write that leaves an empty file.
    ASSERT_TRUE(FileUtils::writeFileAtomic(path, nullptr, 0));
    EXPECT_EQ(folder.read("save.dat"), "");

    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        (void)entry;
        ++entries;
    }
    // Only save.dat may remain after three writes; a leftover temporary file would make it 2.
    EXPECT_EQ(entries, 1);
}

TEST_F(FileUtilsTest, AtomicWriteOfASecretIsPrivateAndIgnoresPlantedLinks)
{
    // The token file's old temporary name, planted as a link to elsewhere.
    std::string path = folder.file("service_token.json");
    std::string elsewhere = folder.write("elsewhere", "keep");
    std::filesystem::create_symlink(elsewhere, path + ".tmp");
    ASSERT_TRUE(FileUtils::writeStringAtomic(path, "secret"));
    // The file already exists from the line before, so this also checks that the requested mode
    // applies when replacing a file.
    ASSERT_TRUE(FileUtils::writeFileAtomic(path, "secret", 6, 0600));
    EXPECT_EQ(folder.read("elsewhere"), "keep");
    EXPECT_EQ(folder.read("service_token.json"), "secret");
    struct stat st
    {
    };
    // lstat does not follow links, so a link at this path would be seen as one instead of passing
    // for a regular file.
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FileUtilsTest, AtomicWriteIntoAMissingFolderFailsAndKeepsNothing)
{
    // Missing parent folders are not created by a write, unlike in setWritablePath.
    EXPECT_FALSE(FileUtils::writeStringAtomic(folder.file("no/such/folder/f"), "x"));
    EXPECT_FALSE(FileUtils::writeStringAtomic("", "x"));
}

TEST_F(FileUtilsTest, RemoveFileIsTrueWhenTheFileIsGone)
{
    std::string path = folder.write("gone.txt", "x");
    EXPECT_TRUE(FileUtils::removeFile(path));
    EXPECT_FALSE(files->isFileExist(path));
    // True means that the file is not there now, not that this call deleted it.
    EXPECT_TRUE(FileUtils::removeFile(path));
}

} // namespace
} // namespace engine
