/*
 * Checks how a stage entry becomes a QuestData record: numbers read as the C library reads them,
 * coordinates scaled to table px, and malformed entries refused without touching the record. The
 * later tests go one level up, to the file text: they encode plain text with fileOf(), then count
 * its entries and load them by index. Several tests start from WORKED_EXAMPLE, whose values the
 * first test spells out.
 */
#include "quest/QuestData.h"
#include "quest/QuestFile.h"
#include "quest/QuestKey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
// In order: mission 2, 10 shots, cue ball at (240, 150), key ball 0 at (0, 0), 3 balls as x, y
// pairs, six pocket flags with the last one 0, 1 box at (300, 600) with 3 hits, 0 circles.
const char* const WORKED_EXAMPLE = "2|10|240|150|0|0|0|3|200|500|240|550|280|500|1|1|1|1|1|0|1|300|600|3|0";

std::string fileOf(const std::string& text)
{
    return QuestFile::encode(text);
}
} // namespace

TEST(QuestData, WorkedExampleGivesItsValues)
{
    QuestData q;
    ASSERT_TRUE(q.setData(WORKED_EXAMPLE));
    EXPECT_EQ(q.missionKind, 2);
    EXPECT_EQ(q.shotsLeft, 10);
    // File x 240 gives 240 * 0.75 - 33.5 = 146.5, and y 150 gives 150 * 0.75 + 2.25 = 114.75.
    EXPECT_FLOAT_EQ(q.cueX, 146.5f);
    EXPECT_FLOAT_EQ(q.cueY, 114.75f);
    EXPECT_EQ(q.keyBall, 0);
    // The key ball's place is converted even when its number is 0, so file 0 becomes the bare
    // offsets.
    EXPECT_FLOAT_EQ(q.keyBallX, -33.5f);
    EXPECT_FLOAT_EQ(q.keyBallY, 2.25f);
    ASSERT_EQ(q.ballCount, 3);
    const std::vector<float> xs = {116.5f, 146.5f, 176.5f};
    const std::vector<float> ys = {377.25f, 414.75f, 377.25f};
    EXPECT_EQ(q.ballX, xs);
    EXPECT_EQ(q.ballY, ys);
    const int open[6] = {1, 1, 1, 1, 1, 0};
    for (int p = 0; p < 6; ++p)
        EXPECT_EQ(q.pocketOpen[p], open[p]) << "pocket " << p;
    ASSERT_EQ(q.boxCount, 1);
    EXPECT_FLOAT_EQ(q.boxX[0], 191.5f);
    EXPECT_FLOAT_EQ(q.boxY[0], 452.25f);
    EXPECT_EQ(q.boxHits[0], 3);
    EXPECT_EQ(q.circleCount, 0);
    EXPECT_TRUE(q.circleX.empty());
}

TEST(QuestData, CoordinatesAreConvertedInDoubleThenRounded)
{
    // The product is formed in double and rounded once to float.
    const double v = 123.456789;
    // EXPECT_EQ compares the floats exactly; EXPECT_FLOAT_EQ would let a second rounding pass by a
    // few units in the last place.
    EXPECT_EQ(QuestData::fileToX(v), float(v * 0.75 - 33.5));
    EXPECT_EQ(QuestData::fileToY(v), float(v * 0.75 + 2.25));
    QuestData q;
    ASSERT_TRUE(q.setData("0|1|123.456789|123.456789|0|0|0|0|1|1|1|1|1|1|0|0"));
    EXPECT_EQ(q.cueX, float(v * 0.75 - 33.5));
    EXPECT_EQ(q.cueY, float(v * 0.75 + 2.25));
}

struct NumberCase
{
    const char* field;
    int asInt;
    double asReal;
};

class Numbers : public ::testing::TestWithParam<NumberCase>
{
};

// Both readers get the same text, so a case shows where they part: at "1e2" the whole number stops
// before the e and gives 1, while the real gives 100.
TEST_P(Numbers, ReadLikeTheCLibrary)
{
    const NumberCase c = GetParam();
    EXPECT_EQ(QuestData::readInt(c.field), c.asInt);
    EXPECT_DOUBLE_EQ(QuestData::readReal(c.field), c.asReal);
}

// Text with no leading number gives 0 instead of an error, and a whole number past the int range
// is held at its nearest end.
INSTANTIATE_TEST_SUITE_P(QuestData, Numbers,
                         ::testing::Values(NumberCase{"", 0, 0.0}, NumberCase{"abc", 0, 0.0},
                                           NumberCase{"  42", 42, 42.0}, NumberCase{"\n\r\t 7", 7, 7.0},
                                           NumberCase{"12.75", 12, 12.75}, NumberCase{"-3.5x", -3, -3.5},
                                           NumberCase{"+8", 8, 8.0}, NumberCase{"1e2", 1, 100.0},
                                           NumberCase{"5 6", 5, 5.0}, NumberCase{"- 4", 0, 0.0},
                                           NumberCase{"99999999999999999999", 2147483647, 1e20},
                                           NumberCase{"-99999999999999999999", -2147483647 - 1, -1e20}));

TEST(QuestData, InitZeroesScalarsAndKeepsLists)
{
    QuestData q;
    ASSERT_TRUE(q.setData(WORKED_EXAMPLE));
    q.init();
    EXPECT_EQ(q.missionKind, 0);
    EXPECT_EQ(q.shotsLeft, 0);
    EXPECT_EQ(q.ballCount, 0);
    EXPECT_EQ(q.boxCount, 0);
    EXPECT_EQ(q.cueX, 0.0f);
    EXPECT_EQ(q.pocketOpen[0], 0);
    // After init() the counts alone say how many entries are in use: ballCount is 0 while ballX
    // still holds 3.
    EXPECT_EQ(q.ballX.size(), 3u);
    q.clearData();
    EXPECT_TRUE(q.ballX.empty());
    EXPECT_TRUE(q.boxHits.empty());
}

TEST(QuestData, ZeroCountsReadTheNextFieldDirectly)
{
    QuestData q;
    // No balls, no boxes, one circle at file (200, 400) with 2 hits.
    ASSERT_TRUE(q.setData("0|3|240|150|0|0|0|0|1|0|1|1|1|1|0|1|200|400|2"));
    EXPECT_EQ(q.ballCount, 0);
    EXPECT_EQ(q.pocketOpen[1], 0);
    EXPECT_EQ(q.boxCount, 0);
    ASSERT_EQ(q.circleCount, 1);
    EXPECT_FLOAT_EQ(q.circleX[0], 116.5f);
    EXPECT_FLOAT_EQ(q.circleY[0], 302.25f);
    EXPECT_EQ(q.circleHits[0], 2);
}

TEST(QuestData, FieldsAfterTheLastTripleAreIgnored)
{
    QuestData q;
    // The example ends with a circle count of 0, so no triple is due and the extra fields do not
    // matter.
    ASSERT_TRUE(q.setData(std::string(WORKED_EXAMPLE) + "|7|8|9|"));
    EXPECT_EQ(q.circleCount, 0);
    EXPECT_EQ(q.boxCount, 1);
}

TEST(QuestData, ReloadReplacesTheListsOfThePreviousStage)
{
    QuestData q;
    ASSERT_TRUE(q.setData(WORKED_EXAMPLE));
    // One ball and no blocks after a stage with three balls and a box: appending to the old lists
    // would leave 4 balls.
    ASSERT_TRUE(q.setData("1|2|240|150|8|240|500|1|200|300|1|1|1|1|1|1|0|0"));
    EXPECT_EQ(q.ballX.size(), 1u);
    EXPECT_TRUE(q.boxX.empty());
    EXPECT_EQ(q.keyBall, 8);
    EXPECT_FLOAT_EQ(q.keyBallY, 377.25f);
}

struct BadEntry
{
    const char* name;
    const char* entry;
};

class MalformedEntries : public ::testing::TestWithParam<BadEntry>
{
};

TEST_P(MalformedEntries, AreRejectedAndLeaveTheRecord)
{
    QuestData q;
    ASSERT_TRUE(q.setData(WORKED_EXAMPLE));
    // Some entries break only near their end: CircleTripleCut has a whole first circle and stops
    // inside the second. The record stays whole only if nothing is written to it before the last
    // needed field has passed.
    EXPECT_FALSE(q.setData(GetParam().entry));
    // The record still holds the previous stage.
    EXPECT_EQ(q.missionKind, 2);
    EXPECT_EQ(q.ballCount, 3);
    EXPECT_EQ(q.ballX.size(), 3u);
    EXPECT_EQ(q.boxHits.size(), 1u);
}

// A count is refused when it is negative, too big or has too few fields behind it; block hits of 0
// and 6 are refused, as are positions that are not finite, 1e999 among them because it overflows a
// double.
INSTANTIATE_TEST_SUITE_P(
    QuestData, MalformedEntries,
    ::testing::Values(BadEntry{"Empty", ""}, BadEntry{"OnlyMission", "0"},
                      BadEntry{"NoCountField", "0|3|240|150|0|0|0"},
                      BadEntry{"BallsRunOut", "0|3|240|150|0|0|0|3|200|500|240"},
                      BadEntry{"NoPocketFlags", "0|3|240|150|0|0|0|1|200|500"},
                      BadEntry{"NoCircleCount", "0|3|240|150|0|0|0|0|1|1|1|1|1|1|0"},
                      BadEntry{"BoxTripleCut", "0|3|240|150|0|0|0|0|1|1|1|1|1|1|1|200|400"},
                      BadEntry{"CircleTripleCut", "0|3|240|150|0|0|0|0|1|1|1|1|1|1|0|2|200|400|1|300"},
                      BadEntry{"NegativeBalls", "0|3|240|150|0|0|0|-1|1|1|1|1|1|1|0|0"},
                      BadEntry{"SixteenBalls", "0|3|240|150|0|0|0|16|1|1|1|1|1|1|0|0"},
                      BadEntry{"HugeBalls", "0|3|240|150|0|0|0|2147483647|1|1|1|1|1|1|0|0"},
                      BadEntry{"FifteenBallsInMissionOne", "1|3|240|150|8|240|500|15|1|1|1|1|1|1|0|0"},
                      BadEntry{"NegativeBoxes", "0|3|240|150|0|0|0|0|1|1|1|1|1|1|-2|0"},
                      BadEntry{"TooManyBlocks", "0|3|240|150|0|0|0|0|1|1|1|1|1|1|37|0"},
                      BadEntry{"NegativeCircles", "0|3|240|150|0|0|0|0|1|1|1|1|1|1|0|-1"},
                      BadEntry{"ZeroHitBlock", "0|3|240|150|0|0|0|0|1|1|1|1|1|1|1|200|400|0|0"},
                      BadEntry{"SixHitBlock", "0|3|240|150|0|0|0|0|1|1|1|1|1|1|0|1|200|400|6"},
                      BadEntry{"InfinitePosition", "0|3|inf|150|0|0|0|0|1|1|1|1|1|1|0|0"},
                      BadEntry{"NanBallPosition", "0|3|240|150|0|0|0|1|nan|500|1|1|1|1|1|1|0|0"},
                      BadEntry{"OverflowingPosition", "0|3|240|1e999|0|0|0|0|1|1|1|1|1|1|0|0"}),
    [](const ::testing::TestParamInfo<BadEntry>& p) { return std::string(p.param.name); });

// Mission 1 skips the 8 in its numbering, so a fifteenth listed ball would be number 16; elsewhere
// it is 15 and fits.
TEST(QuestData, FifteenBallsFitOutsideMissionOne)
{
    std::string entry = "0|15|240|150|0|0|0|15";
    for (int i = 0; i < 15; ++i)
        entry += "|200|" + std::to_string(300 + 40 * i);
    entry += "|1|1|1|1|1|1|0|0";
    QuestData q;
    ASSERT_TRUE(q.setData(entry));
    EXPECT_EQ(q.ballX.size(), 15u);
}

TEST(QuestScramble, IsItsOwnInverseWithTheThreeByteKey)
{
    std::string text = "0|1|2,abc";
    std::string bytes = text;
    QuestData::encBytes(bytes.data(), int(bytes.size()));
    // XOR of the plain and the scrambled byte gives back the key byte, and the key starts over
    // every 3 bytes.
    for (size_t i = 0; i < text.size(); ++i)
        EXPECT_EQ(char(bytes[i] ^ text[i]), QUEST_KEY[i % 3]) << "byte " << i;
    QuestData::decBytes(bytes.data(), int(bytes.size()));
    EXPECT_EQ(bytes, text);
    // A zero length or null buffer does nothing.
    QuestData::decBytes(nullptr, 5);
    QuestData::decBytes(bytes.data(), 0);
    EXPECT_EQ(bytes, text);
}

struct SplitCase
{
    const char* text;
    std::vector<std::string> pieces;
};

class Splitting : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(Splitting, KeepsEmptyPiecesButNoTrailingOne)
{
    EXPECT_EQ(QuestFile::split(GetParam().text, ','), GetParam().pieces);
}

// A separator closes the piece before it, so "a," is one piece and "a,b,," is three, the last one
// empty.
INSTANTIATE_TEST_SUITE_P(QuestFile, Splitting,
                         ::testing::Values(SplitCase{"", {}}, SplitCase{"a", {"a"}}, SplitCase{"a,", {"a"}},
                                           SplitCase{",", {""}}, SplitCase{"a,,b", {"a", "", "b"}},
                                           SplitCase{",a", {"", "a"}}, SplitCase{"a,b,,", {"a", "b", ""}}));

TEST(QuestFile, QuotesAndHashesAreDeletedBeforeSplitting)
{
    // A '#' between two digits joins them; a quoted entry reads as unquoted;
    // a quote hides no separator.
    const std::string text = "\"0|3|2#40|150|0|0|0|0|1|1|1|1|1|1|0|0\",\n"
                             "#1|2|240|150|8|240|500|0|1|1|1|1|1|1|0|0#";
    const std::string file = fileOf(text);
    EXPECT_EQ(QuestFile::stageCount(file), 2);
    QuestData q;
    ASSERT_TRUE(QuestFile::loadStage(file, 0, q));
    // 146.5 needs the 2 and the 40 joined to 240; a 2 alone would give -32.
    EXPECT_FLOAT_EQ(q.cueX, 146.5f);
    ASSERT_TRUE(QuestFile::loadStage(file, 1, q));
    EXPECT_EQ(q.missionKind, 1);
    EXPECT_EQ(q.keyBall, 8);
}

TEST(QuestFile, LineBreaksBeforeAFieldAreSkipped)
{
    // The second entry has breaks and blanks before its 0 and a break before its 4, both at the
    // start of a field.
    const std::string text = std::string(WORKED_EXAMPLE) + ",\r\n\n  0|\n4|240|150|0|0|0|0|1|1|1|1|1|1|0|0,\n";
    QuestData q;
    ASSERT_TRUE(QuestFile::loadStage(fileOf(text), 1, q));
    EXPECT_EQ(q.missionKind, 0);
    EXPECT_EQ(q.shotsLeft, 4);
    // The line break after the last separator makes a third, empty entry, which is rejected.
    EXPECT_EQ(QuestFile::stageCount(fileOf(text)), 3);
    EXPECT_FALSE(QuestFile::loadStage(fileOf(text), 2, q));
}

TEST(QuestFile, IndexOutsideTheEntriesIsRefused)
{
    const std::string file = fileOf(std::string(WORKED_EXAMPLE) + ",");
    QuestData q;
    // The file holds one entry, closed by its comma, so 0 is the only index that loads.
    for (int index : {-1, 1, 2, 700, std::numeric_limits<int>::max()}) {
        EXPECT_FALSE(QuestFile::loadStage(file, index, q)) << index;
        EXPECT_EQ(q.ballCount, 0);
    }
    EXPECT_TRUE(QuestFile::loadStage(file, 0, q));
    EXPECT_FALSE(QuestFile::loadStage("", 0, q));
}

TEST(QuestFile, TextEndsAtTheFirstZeroByte)
{
    std::string text = std::string(WORKED_EXAMPLE) + ",garbage";
    // The zero byte takes the comma's place, so what follows it is no second entry.
    text[std::string(WORKED_EXAMPLE).size()] = '\0';
    const std::string file = fileOf(text);
    EXPECT_EQ(QuestFile::stageCount(file), 1);
    QuestData q;
    EXPECT_TRUE(QuestFile::loadStage(file, 0, q));
    EXPECT_EQ(QuestFile::decode(file), WORKED_EXAMPLE);
}
