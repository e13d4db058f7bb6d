// The folder of match records: a record survives its writer being killed in
// the middle of a write, and only the newest records are kept.

#include "match/MatchRecordStore.h"
#include "replay/MatchRecordFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
MatchRecord recordWithShots(int shots)
{
    MatchRecord r;
    for (int i = 0; i < 16; ++i) {
        r.rack[size_t(i)].x = double(float((100.0f + 10.0f * float(i)) / 270.0f)) * 270.0;
        r.rack[size_t(i)].y = double(float(300.0f / 270.0f)) * 270.0;
        r.rack[size_t(i)].onTable = true;
    }
    for (int s = 0; s < shots; ++s) {
        RecordShot shot;
        shot.shooter = s % 2;
        shot.cueX = r.rack[0].x;
        shot.cueY = r.rack[0].y;
        shot.forceY = 50.0f;
        shot.after = r.rack;
        r.shots.push_back(shot);
    }
    return r;
}

class RecordStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = ::testing::TempDir() + "store-" + std::to_string(::getpid());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string dir;
};
} // namespace

TEST_F(RecordStoreTest, AKilledWriterLeavesThePreviousCompleteRecord)
{
    MatchRecordStore store(dir);
    const std::string name = store.newName();
    ASSERT_TRUE(store.save(name, recordWithShots(3)));

    // A child rewrites the record with ever more shots until it is killed at
    // some point of a write; the file must then read as one complete record.
    for (int round = 0; round < 6; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int shots = 4;; shots = shots % 400 + 4)
                store.save(name, recordWithShots(shots));
        }
        ::usleep(useconds_t(20000 + 15000 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const MatchRecordFile::ReadResult read = MatchRecordFile::read(store.pathOf(name));
        ASSERT_TRUE(read.ok) << "after kill " << round << ": " << read.reason;
        EXPECT_GE(read.record.shots.size(), 3u);
    }
    // What the kills left behind is the temporary file at most; a later save
    // replaces the record as usual.
    ASSERT_TRUE(store.save(name, recordWithShots(5)));
    EXPECT_EQ(MatchRecordFile::read(store.pathOf(name)).record.shots.size(), 5u);
    EXPECT_EQ(store.list(), std::vector<std::string>{name});
}

TEST_F(RecordStoreTest, KeepsTheNewestFiftyAndLeavesOtherFilesAlone)
{
    MatchRecordStore store(dir);
    fs::create_directories(dir);
    std::ofstream(dir + "/notes.txt") << "mine";
    std::vector<std::string> names;
    for (int i = 0; i < MatchRecordStore::KEEP + 5; ++i) {
        names.push_back(store.newName());
        ASSERT_TRUE(store.save(names.back(), recordWithShots(1)));
    }
    const std::vector<std::string> kept = store.list();
    ASSERT_EQ(kept.size(), size_t(MatchRecordStore::KEEP));
    EXPECT_EQ(kept.front(), names[5]);
    EXPECT_EQ(kept.back(), names.back());
    EXPECT_TRUE(fs::exists(dir + "/notes.txt"));
    // Names the store did not make are refused, not written elsewhere.
    EXPECT_FALSE(store.save("../escape.json", recordWithShots(1)));
    EXPECT_FALSE(store.save("notes.txt", recordWithShots(1)));
}
