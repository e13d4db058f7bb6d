/*
 * Checks that the save record survives the trip to its file and back, and that a damaged, missing
 * or half-written file is refused without touching the record in memory. The file holds the
 * record's JSON with each byte XORed with one mask, so the tests build files of their own with
 * masked() and write them raw. The fixture supplies a temporary folder, which the last test
 * deletes to make saving fail.
 */
#include "TempWritablePath.h"

#include "app/BuildConstants.h"
#include "app/SaveData.h"
#include "app/SaveDataFile.h"

namespace {

// XOR undoes itself, so the same call scrambles and restores. With the mask 0x01, 'w' (0x77)
// becomes 'v' (0x76), and a second pass gives 'w' again.
std::string masked(std::string text, unsigned char mask)
{
    for (char& c : text)
        c = static_cast<char>(static_cast<unsigned char>(c) ^ mask);
    return text;
}

// Includes a negative number, a zero and a charge time too large for 32 bits, so a lost sign or a
// cut-off number shows in the round trip.
void fill(SaveData& d)
{
    d.setWin(12);
    d.setLose(-3);
    d.setQuestIndex(699);
    d.setClearQuestIndex(698);
    d.setHoleInCnt(100000);
    d.setSpinHoleInCnt(5);
    d.setAngleHoleInCnt(6);
    d.setMoveItemCnt(0);
    d.setHeartCnt(7);
    d.setChargeTime(1800000900000);
}

} // namespace

using SaveDataFileTest = TempWritablePath;

TEST_F(SaveDataFileTest, RoundTrip)
{
    SaveData d;
    fill(d);
    ASSERT_TRUE(SaveDataFile::save(d));
    const std::string raw = readRaw(SaveDataFile::FILE_NAME);
    EXPECT_EQ(raw, masked(d.toJsonStr(), build::FILE_XOR_MASK)) << "the JSON form, scrambled byte by byte";
    EXPECT_EQ(raw.find("win"), std::string::npos);

    SaveData back;
    ASSERT_TRUE(SaveDataFile::load(back));
    EXPECT_EQ(back.toJsonStr(), d.toJsonStr());
}

TEST_F(SaveDataFileTest, BadFilesLeaveTheNewRecord)
{
    // The JSON of a new record, which each refused file must leave exactly as it was.
    const std::string good = SaveData().toJsonStr();
    struct Case
    {
        const char* what;
        bool exists;
        std::string raw;
    };
    // The wrong mask differs from the right one in a single bit, which is enough to spoil every
    // character.
    const Case cases[] = {
        {"missing", false, ""},
        {"empty", true, ""},
        {"scrambled with another mask", true, masked(R"({"win": 5, "heartcnt": 1})", build::FILE_XOR_MASK ^ 0x01)},
        {"not scrambled", true, R"({"win": 5, "heartcnt": 1})"},
        {"not JSON", true, masked("garbage\x01\x02", build::FILE_XOR_MASK)},
        {"JSON but no object", true, masked("[5, 1]", build::FILE_XOR_MASK)},
        {"cut short", true, masked(good.substr(0, good.size() / 2), build::FILE_XOR_MASK)},
        // jsoncpp throws past its own nesting limit: this file aborted every start.
        {"nested 1,000 deep", true, masked(std::string(1000, '['), build::FILE_XOR_MASK)},
        {"an object nested 1,000 deep", true, masked("{\"win\": " + std::string(1000, '['), build::FILE_XOR_MASK)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the file of the row before, so that each row sees only its own.
        std::filesystem::remove(path(SaveDataFile::FILE_NAME));
        if (c.exists)
            writeRaw(SaveDataFile::FILE_NAME, c.raw);
        SaveData d;
        EXPECT_FALSE(SaveDataFile::load(d));
        EXPECT_EQ(d.toJsonStr(), good);
    }
}

TEST_F(SaveDataFileTest, MissingKeysAndWrongTypesReadAsZero)
{
    // The file as a whole is valid, so loading succeeds. The text "many" reads as 0, while 1.0 is
    // a whole number and reads as 1.
    writeRaw(SaveDataFile::FILE_NAME,
             masked(R"({"win": 5, "heartcnt": "many", "moveitemcnt": 1.0})", build::FILE_XOR_MASK));
    SaveData d;
    ASSERT_TRUE(SaveDataFile::load(d));
    EXPECT_EQ(d.getWin(), 5);
    EXPECT_EQ(d.getHeartCnt(), 0);
    EXPECT_EQ(d.getMoveItemCnt(), 1);
    EXPECT_EQ(d.getClearQuestIndex(), 0);
}

TEST_F(SaveDataFileTest, ASaveInterruptedBeforeItsRenameLosesNothing)
{
    SaveData first;
    fill(first);
    ASSERT_TRUE(SaveDataFile::save(first));
    // What a crash between writing the temporary file and renaming it leaves:
    // the old save beside a half-written temporary file.
    SaveData second;
    second.setWin(99);
    const std::string next = masked(second.toJsonStr(), build::FILE_XOR_MASK);
    // The temporary name differs from the real one, so load() must pass over this half file and
    // read the old save.
    writeRaw(std::string(SaveDataFile::FILE_NAME) + ".tmpAb12Cd", next.substr(0, next.size() / 2));

    SaveData loaded;
    ASSERT_TRUE(SaveDataFile::load(loaded));
    EXPECT_EQ(loaded.toJsonStr(), first.toJsonStr());

    // The next save goes through regardless.
    ASSERT_TRUE(SaveDataFile::save(second));
    SaveData reloaded;
    ASSERT_TRUE(SaveDataFile::load(reloaded));
    EXPECT_EQ(reloaded.getWin(), 99);
}

TEST_F(SaveDataFileTest, AFailedSaveKeepsTheRecordInMemory)
{
    SaveData d;
    fill(d);
    // Without its folder the file can be neither written nor read, so both calls must fail and
    // leave win at 12.
    std::filesystem::remove_all(m_dir);
    EXPECT_FALSE(SaveDataFile::save(d));
    EXPECT_EQ(d.getWin(), 12);
    EXPECT_FALSE(SaveDataFile::load(d));
    EXPECT_EQ(d.getWin(), 12);
}
