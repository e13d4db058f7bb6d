/*
 * Runs QuestFileWriter on small sources in a temporary folder and reads the results back through
 * QuestFile. One test covers a good source with notes and mixed line ends, the parameterised suite
 * covers malformed sources, and the last test a source that does not exist. The fixture's helpers
 * turn bare file names into paths inside the folder, which all tests here use for both source and
 * output.
 */
#include "quest/QuestData.h"
#include "quest/QuestFile.h"
#include "tools/quest/QuestFileWriter.h"
#include "tools/quest/StageSource.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// The second field is the shot count, 5, which the round trip below reads back.
const std::string STAGE = "0|5|378|481|0|0|0|1|190|481|1|1|1|1|1|1|0|0";

class WriterFiles : public ::testing::Test
{
protected:
    std::string path(const char* name) const { return dir.file(name); }
    void write(const char* name, const std::string& text) const { dir.write(name, text); }
    std::string read(const char* name) const { return dir.read(name); }

    TempFolder dir{"pocketpool-questfile"};
};
} // namespace

TEST_F(WriterFiles, SourceNotesAreSkippedAndStagesKeepTheirOrder)
{
    // Notes, an empty line and both kinds of line end surround the stages: stage 0 is the third
    // line of the text and stage 1 the fifth.
    write("stages.txt", "// notes\r\n\n" + STAGE + "\r\n  // indented note\n" +
                            "2|10|240|150|0|0|0|3|200|500|240|550|280|500|1|1|1|1|1|0|1|300|600|3|0\n");
    std::string error;
    ASSERT_TRUE(QuestFileWriter::writeFromSource(path("stages.txt"), path("out.dat"), error)) << error;
    const std::string bytes = read("out.dat");
    EXPECT_EQ(QuestFile::stageCount(bytes), 2);
    QuestData q;
    // Stage 1 is loaded first and stage 0 then goes into the same object, so loadStage must also
    // overwrite what an earlier load left there, here a shot count of 10.
    ASSERT_TRUE(QuestFile::loadStage(bytes, 1, q));
    EXPECT_EQ(q.missionKind, 2);
    EXPECT_EQ(q.boxHits, std::vector<int32_t>{3});
    ASSERT_TRUE(QuestFile::loadStage(bytes, 0, q));
    EXPECT_EQ(q.shotsLeft, 5);
    // Scrambled: the plain text does not appear in the file.
    EXPECT_EQ(bytes.find("378|481"), std::string::npos);
    EXPECT_FALSE(fs::exists(path("out.dat.tmp")));
}

struct BadSource
{
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // letters, digits or underscores.
    const char* name;
    std::string text;
    // A fragment to be found somewhere in the error, not the whole text.
    const char* message;
};

class BadSources : public WriterFiles, public ::testing::WithParamInterface<BadSource>
{
};

TEST_P(BadSources, WriteNothingAndNameTheProblem)
{
    write("stages.txt", GetParam().text);
    // An output from an earlier run is put in place first, to show that a failed write leaves its
    // content as it was.
    write("out.dat", "previous");
    std::string error;
    EXPECT_FALSE(QuestFileWriter::writeFromSource(path("stages.txt"), path("out.dat"), error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    EXPECT_EQ(read("out.dat"), "previous");
}

// Stage numbers in the messages count from 1: ShortEntry has a good first stage and a cut second
// one, hence "stage 2".
INSTANTIATE_TEST_SUITE_P(QuestFileWriter, BadSources,
                         ::testing::Values(BadSource{"Empty", "// only a note\n\n", "no stage"},
                                           BadSource{"ShortEntry", STAGE + "\n0|5|378\n", "stage 2 is malformed"},
                                           BadSource{"CommaInsideAnEntry", STAGE + ",\n", "stage 1 is malformed"},
                                           BadSource{"QuoteInsideAnEntry", "\"" + STAGE + "\"\n",
                                                     "stage 1 is malformed"},
                                           BadSource{"HashInsideAnEntry", STAGE + "#\n", "stage 1 is malformed"}),
                         [](const ::testing::TestParamInfo<BadSource>& p) { return std::string(p.param.name); });

TEST_F(WriterFiles, MissingSourceIsReported)
{
    std::string error;
    EXPECT_FALSE(QuestFileWriter::writeFromSource(path("none.txt"), path("out.dat"), error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
    EXPECT_FALSE(fs::exists(path("out.dat")));
}
