// pocketpool-sim replay: the report and its exit status for a record that
// replays, one that differs, one that is refused.

#include "RecordFixture.h"

#include "physics/sim/SimReplay.h"
#include "replay/MatchRecordFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {
// Feeds record text through the replay command the way a user would, as a file on disk, and keeps
// the exit status and both output streams for the tests to examine. The tests expect status 0 for
// a matching record, 3 for one with differing shots and 1 for a refused one.
struct SimRun
{
    int status = 0;
    std::string out, err;
};

SimRun replayFile(const std::string& text)
{
    // The process id keeps test processes running side by side from sharing a file.
    const std::string path = ::testing::TempDir() + "sim-replay-" + std::to_string(::getpid()) + ".json";
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before the replay opens it.
    std::ofstream(path, std::ios::binary) << text;
    std::ostringstream out, err;
    SimRun run;
    run.status = runSimReplay(path, out, err);
    run.out = out.str();
    run.err = err.str();
    std::remove(path.c_str());
    return run;
}

int count(const std::string& text, const std::string& word)
{
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}
} // namespace

TEST(SimReplay, ReportsEveryShotOfAGoodRecordIdentical)
{
    const MatchRecord rec = playEightBall(someStrikes());
    const SimRun run = replayFile(MatchRecordFile::toText(rec));
    EXPECT_EQ(run.status, 0) << run.err;
    // The two leading spaces and the newline keep the summary line, which ends in "shots
    // identical", out of the count.
    EXPECT_EQ(count(run.out, "  identical\n"), int(rec.shots.size())) << run.out;
    EXPECT_NE(
        run.out.find(std::to_string(rec.shots.size()) + " of " + std::to_string(rec.shots.size()) + " shots identical"),
        std::string::npos)
        << run.out;
    EXPECT_TRUE(run.err.empty());
}

TEST(SimReplay, NamesTheShotsThatDiffer)
{
    MatchRecord rec = playEightBall(someStrikes());
    rec.shots[1].forceX += 0.01f;
    const SimRun run = replayFile(MatchRecordFile::toText(rec));
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.out.find("shot   2"), std::string::npos);
    EXPECT_GE(count(run.out, "DIFFERS"), 1) << run.out;
    // Only the first shot comes before the altered one, so exactly one line may say identical.
    EXPECT_EQ(count(run.out, "  identical\n"), 1) << run.out;
}

TEST(SimReplay, ARefusedRecordPrintsItsReasonAndNothingElse)
{
    std::string text = MatchRecordFile::toText(playEightBall(someStrikes()));
    // Drops the last 40 characters, so the record ends too early.
    text.resize(text.size() - 40);
    const SimRun run = replayFile(text);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(run.err.find("damaged or cut short"), std::string::npos) << run.err;

    const SimRun foreign = replayFile(MatchRecordFile::toText(playEightBall(someStrikes()), "1111111111111111"));
    EXPECT_EQ(foreign.status, 1);
    EXPECT_NE(foreign.err.find("physics differ"), std::string::npos) << foreign.err;
}
