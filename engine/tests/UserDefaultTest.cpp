/*
 * Checks that settings stored by key come back with the right type and value, from memory and from
 * the file, and that a missing, damaged or unwritable file leads to defaults instead of failure.
 * Each test works in its own temporary folder, which has to be set as the writable path before the
 * settings instance is first asked for. A restart is imitated by destroying that instance and
 * getting a new one, so what it then returns can come only from the file.
 */
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"

#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace engine {
namespace {

class UserDefaultTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(FileUtils::getInstance()->setWritablePath(folder.path())); }
    void TearDown() override
    {
        // Both instances are shared by the whole process. Left alive, they would carry this test's
        // values and folder path into the next test.
        UserDefault::destroyInstance();
        FileUtils::destroyInstance();
    }

    // A new process on the same files.
    UserDefault* restart()
    {
        UserDefault::destroyInstance();
        return UserDefault::getInstance();
    }

    std::string settingsFile() const { return folder.file(UserDefault::FILE_NAME); }

    TempFolder folder;
};

TEST_F(UserDefaultTest, AbsentKeysGiveTheDefaults)
{
    UserDefault* settings = UserDefault::getInstance();
    EXPECT_EQ(settings->getFilePath(), settingsFile());
    EXPECT_TRUE(settings->getBoolForKey("music_on", true));
    EXPECT_FALSE(settings->getBoolForKey("agree", false));
    EXPECT_FALSE(settings->getBoolForKey("agree"));
    EXPECT_EQ(settings->getIntegerForKey("plcnt", 0), 0);
    EXPECT_EQ(settings->getIntegerForKey("plcnt", 9), 9);
    EXPECT_FLOAT_EQ(settings->getFloatForKey("f", 1.5f), 1.5f);
    EXPECT_DOUBLE_EQ(settings->getDoubleForKey("d", 2.5), 2.5);
    EXPECT_EQ(settings->getStringForKey("s", "dflt"), "dflt");
    EXPECT_FALSE(settings->hasKey("s"));
    // Reading writes nothing.
    EXPECT_FALSE(std::filesystem::exists(settingsFile()));
}

TEST_F(UserDefaultTest, ValuesSurviveARestart)
{
    UserDefault* settings = UserDefault::getInstance();
    settings->setBoolForKey("music_on", false);
    settings->setBoolForKey("agree", true);
    settings->setIntegerForKey("plcnt", 5);
    // The smallest 32-bit int. It is written as a subtraction because 2147483648 does not fit an
    // int, so the plain negative literal would have a wider type.
    settings->setIntegerForKey("neg", -2147483647 - 1);
    // This value and the double after it are compared exactly after the restart, so the file must
    // hold enough digits to rebuild them: up to 9 for a float and 17 for a double.
    settings->setFloatForKey("f", 0.1f);
    settings->setDoubleForKey("d", 1.0 / 3.0);
    settings->setStringForKey("CDN_CROSS_NOTION_KOAPPNAME", "Pool 당구");
    // Everything a markup file can spoil: its special characters, blanks at both ends, a tab, and
    // a carriage return with a line feed, which an XML parser turns into a single line feed unless
    // the return is escaped.
    settings->setStringForKey("awkward", " lead\r\n<tag> & \"q\" 'a'\ttrail ");
    settings->setStringForKey("empty", "");
    settings->setStringForKey("key with spaces \"and\" <marks>", "v");

    settings = restart();
    EXPECT_FALSE(settings->getBoolForKey("music_on", true));
    EXPECT_TRUE(settings->getBoolForKey("agree", false));
    EXPECT_EQ(settings->getIntegerForKey("plcnt"), 5);
    EXPECT_EQ(settings->getIntegerForKey("neg"), -2147483647 - 1);
    EXPECT_EQ(settings->getFloatForKey("f"), 0.1f);
    EXPECT_EQ(settings->getDoubleForKey("d"), 1.0 / 3.0);
    EXPECT_EQ(settings->getStringForKey("CDN_CROSS_NOTION_KOAPPNAME"), "Pool 당구");
    EXPECT_EQ(settings->getStringForKey("awkward"), " lead\r\n<tag> & \"q\" 'a'\ttrail ");
    EXPECT_TRUE(settings->hasKey("empty"));
    EXPECT_EQ(settings->getStringForKey("empty", "x"), "");
    EXPECT_EQ(settings->getStringForKey("key with spaces \"and\" <marks>"), "v");

    // A deletion has to reach the file too: after the restart the old 5 must not return, while the
    // other keys stay.
    settings->deleteValueForKey("plcnt");
    settings = restart();
    EXPECT_EQ(settings->getIntegerForKey("plcnt", 7), 7);
    EXPECT_TRUE(settings->getBoolForKey("agree"));
}

TEST_F(UserDefaultTest, EverySetterWritesTheFileAtOnce)
{
    UserDefault* settings = UserDefault::getInstance();
    settings->setIntegerForKey("plcnt", 1);
    // Another reader of the file sees the value without any flush.
    settings->reloadFromPath(settingsFile());
    EXPECT_EQ(settings->getIntegerForKey("plcnt"), 1);
    settings->setIntegerForKey("plcnt", 2);
    settings->reloadFromPath(settingsFile());
    EXPECT_EQ(settings->getIntegerForKey("plcnt"), 2);
    // Nothing is waiting to be written, and that counts as success.
    EXPECT_TRUE(settings->flush());
}

TEST_F(UserDefaultTest, ACrashBeforeTheRenameKeepsTheOldContents)
{
    UserDefault* settings = UserDefault::getInstance();
    settings->setIntegerForKey("plcnt", 3);
    std::string good = folder.read(UserDefault::FILE_NAME);

    // What a crash leaves: a complete temporary file and a half-written one,
    // neither renamed into place.
    folder.write(std::string(UserDefault::FILE_NAME) + ".tmpA1b2C3", good.substr(0, good.size() / 2));
    std::string newer = good;
    // The search includes the angle brackets so that it hits the element's text and not some other
    // 3. The result is a complete, valid file holding 4, so reading 3 after the restart proves
    // that leftovers are not picked up.
    newer.replace(newer.find(">3<"), 3, ">4<");
    folder.write(std::string(UserDefault::FILE_NAME) + ".tmpD4e5F6", newer);

    settings = restart();
    EXPECT_EQ(settings->getIntegerForKey("plcnt"), 3);
    // Leftover temporary files must not get in the way of later saves either.
    settings->setIntegerForKey("plcnt", 5);
    settings = restart();
    EXPECT_EQ(settings->getIntegerForKey("plcnt"), 5);
}

TEST_F(UserDefaultTest, ACorruptFileGivesDefaultsAndIsReplacedOnTheNextWrite)
{
    // Two of these texts hold a readable plcnt of 4, one under a root that is never closed and one
    // under the wrong root. Getting 0 for them shows that a bad file is refused as a whole, not
    // read as far as it goes.
    const char* const corrupt[] = {
        "",
        "<userDefaultRoot><item key=\"plcnt\">4</item>",
        "\x01\x02garbage",
        "<otherRoot><item key=\"plcnt\">4</item></otherRoot>",
    };
    for (const char* text : corrupt) {
        SCOPED_TRACE(text);
        folder.write(UserDefault::FILE_NAME, text);
        UserDefault* settings = restart();
        EXPECT_EQ(settings->getIntegerForKey("plcnt", 0), 0);
        EXPECT_TRUE(settings->getBoolForKey("music_on", true));

        settings->setBoolForKey("agree", true);
        settings = restart();
        EXPECT_TRUE(settings->getBoolForKey("agree"));
        // Still the default after the save, so the bad contents were replaced and not merged with
        // the new key.
        EXPECT_EQ(settings->getIntegerForKey("plcnt", 0), 0);
        settings->deleteValueForKey("agree");
    }
}

TEST_F(UserDefaultTest, OnlyARegularFileIsRead)
{
    // A folder in the file's place made the parser ask for 2^63 bytes.
    std::filesystem::create_directories(settingsFile());
    UserDefault* settings = restart();
    EXPECT_EQ(settings->getIntegerForKey("plcnt", 3), 3);
    settings->setIntegerForKey("plcnt", 4);
    EXPECT_EQ(settings->getIntegerForKey("plcnt", 0), 4) << "kept in memory when the file cannot be replaced";
    // The folder has to go before a link can be created under the same name.
    std::filesystem::remove(settingsFile());

    // A device in its place: not read (reading /dev/zero would never end).
    std::filesystem::create_symlink("/dev/zero", settingsFile());
    EXPECT_EQ(restart()->getIntegerForKey("plcnt", 3), 3);
}

TEST_F(UserDefaultTest, TextThatDoesNotConvertGivesTheDefault)
{
    UserDefault* settings = UserDefault::getInstance();
    settings->setStringForKey("word", "abc");
    // Above the int limit of 2147483647, so it must give the default and not a wrapped or clamped
    // number. In the same way, "12abc" must not be read as 12.
    settings->setStringForKey("huge", "99999999999");
    settings->setStringForKey("partly", "12abc");
    settings->setIntegerForKey("one", 1);
    EXPECT_EQ(settings->getIntegerForKey("word", -1), -1);
    EXPECT_EQ(settings->getIntegerForKey("huge", -1), -1);
    EXPECT_EQ(settings->getIntegerForKey("partly", -1), -1);
    EXPECT_DOUBLE_EQ(settings->getDoubleForKey("word", 0.5), 0.5);
    // Asked with both defaults, because a single call could not tell a returned default from a
    // fixed answer.
    EXPECT_TRUE(settings->getBoolForKey("word", true));
    EXPECT_FALSE(settings->getBoolForKey("word", false));
    // Numbers are not bools.
    EXPECT_TRUE(settings->getBoolForKey("one", true));
    EXPECT_EQ(settings->getStringForKey("one"), "1");
}

TEST_F(UserDefaultTest, FailedWritesAreRetriedByFlush)
{
    std::string sub = folder.file("sub/");
    std::filesystem::create_directories(sub);
    UserDefault* settings = UserDefault::getInstance();
    // Loading from a path also makes it the place where later changes are saved. With the folder
    // then removed, the next save has nowhere to go.
    settings->reloadFromPath(sub + UserDefault::FILE_NAME);
    std::filesystem::remove_all(sub);

    settings->setIntegerForKey("plcnt", 8);
    EXPECT_EQ(settings->getIntegerForKey("plcnt"), 8);
    // Flush tries the failed save again and reports the failure, and the value stays pending. Once
    // the folder is back, the same call succeeds without the key being set again.
    EXPECT_FALSE(settings->flush());

    std::filesystem::create_directories(sub);
    EXPECT_TRUE(settings->flush());
    settings->reloadFromPath(sub + UserDefault::FILE_NAME);
    EXPECT_EQ(settings->getIntegerForKey("plcnt"), 8);
}

TEST_F(UserDefaultTest, WithoutAWritablePathValuesStayInMemory)
{
    // A settings instance made earlier could still hold the old path, so it is dropped before the
    // path changes.
    UserDefault::destroyInstance();
    FileUtils::getInstance()->setWritablePath("");
    UserDefault* settings = UserDefault::getInstance();
    EXPECT_EQ(settings->getFilePath(), "");
    settings->setBoolForKey("snd_on", false);
    EXPECT_FALSE(settings->getBoolForKey("snd_on", true));
    EXPECT_FALSE(settings->flush());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

} // namespace
} // namespace engine
