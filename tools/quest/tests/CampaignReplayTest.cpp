/*
 * Checks the campaign's stage list against its stored solutions and against the quest file made by
 * the build. The fixture reads both text files again before each test and pairs them by index, so
 * entry i and solution i belong to the same stage. The tests then parse the entries with
 * QuestData, set them up in a QuestTable, replay a sample of the solutions and compare a few
 * stages of the built file with their source.
 */
#include "quest/QuestData.h"
#include "quest/QuestFile.h"
#include "quest/QuestTable.h"
#include "tools/quest/CampaignFiles.h"
#include "tools/quest/StageSource.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {
const std::string ASSETS = POCKETPOOL_QUEST_ASSETS;

class Campaign : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can
        // index both vectors with one i without checking their sizes again.
        ASSERT_TRUE(StageSource::read(ASSETS + "/stages.txt", entries));
        std::string error;
        ASSERT_TRUE(CampaignFiles::readSolutions(ASSETS + "/solutions.txt", solutions, error)) << error;
        ASSERT_EQ(entries.size(), solutions.size());
    }

    std::vector<std::string> entries;
    std::vector<std::vector<QuestShot>> solutions;
};
} // namespace

TEST_F(Campaign, HoldsAtLeastTheServersStageCountOfDistinctValidStages)
{
    EXPECT_GE(entries.size(), 700u);
    std::set<std::string> seen;
    for (size_t i = 0; i < entries.size(); ++i) {
        QuestData q;
        EXPECT_TRUE(q.setData(entries[i])) << "stage " << i + 1;
        EXPECT_LE(solutions[i].size(), size_t(q.shotsLeft)) << "stage " << i + 1;
        // Stages differ in more than their shot count.
        std::string body = entries[i];
        // Cuts everything before the second '|': "0|5|378|481" becomes "|378|481". Two stages that
        // differ only in their first two fields therefore count as repeats.
        body.erase(0, body.find('|', body.find('|') + 1));
        EXPECT_TRUE(seen.insert(body).second) << "stage " << i + 1 << " repeats an earlier one";
    }
}

TEST_F(Campaign, EveryBallAndBlockPassesThePlacementChecks)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        QuestData q;
        ASSERT_TRUE(q.setData(entries[i]));
        QuestTable table(q);
        EXPECT_EQ(table.refusedBalls(), 0) << "stage " << i + 1;
        EXPECT_EQ(table.refusedBlocks(), 0) << "stage " << i + 1;
    }
}

TEST_F(Campaign, SampleOfStoredSolutionsClearsItsStages)
{
    // The teaching stages, then a spread through the campaign; every stage is
    // replayed by the quest_campaign_check target.
    std::vector<size_t> sample;
    for (size_t i = 0; i < 20 && i < entries.size(); ++i)
        sample.push_back(i);
    // These indices count from 0, so 99 is reported as stage 100. Those past the end of a shorter
    // list are dropped.
    for (size_t i : {99u, 249u, 399u, 549u, 699u})
        if (i < entries.size())
            sample.push_back(i);
    for (size_t i : sample) {
        QuestData q;
        ASSERT_TRUE(q.setData(entries[i]));
        QuestTable table(q);
        EXPECT_EQ(table.play(solutions[i]), 10) << "stage " << i + 1;
    }
}

TEST_F(Campaign, TheBuiltQuestFileReadsBackTheSource)
{
    std::string bytes;
    {
        FILE* f = std::fopen(POCKETPOOL_QUEST_FILE, "rb");
        ASSERT_NE(f, nullptr) << "the build writes " << POCKETPOOL_QUEST_FILE;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            bytes.append(buf, n);
        std::fclose(f);
    }
    ASSERT_EQ(QuestFile::stageCount(bytes), int(entries.size()));
    // With 700 stages these are the indices 0, 350 and 699, so an offset error that grows along
    // the file shows up in one of them.
    for (size_t i : {size_t(0), entries.size() / 2, entries.size() - 1}) {
        QuestData fromFile, fromSource;
        ASSERT_TRUE(QuestFile::loadStage(bytes, int(i), fromFile));
        ASSERT_TRUE(fromSource.setData(entries[i]));
        EXPECT_EQ(fromFile.ballX, fromSource.ballX);
        EXPECT_EQ(fromFile.shotsLeft, fromSource.shotsLeft);
        EXPECT_EQ(fromFile.cueX, fromSource.cueX);
    }
}
