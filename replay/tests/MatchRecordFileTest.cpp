// The saved form of a match record: a good record reads back as written;
// damaged, cut, oversized, edited, forged and foreign records are refused
// with a reason that says which.

#include "RecordFixture.h"

#include "replay/MatchRecordFile.h"
#include "replay/PhysicsFingerprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {
// Played once, on first use, and shared by the tests. It is const, so a test that needs a changed
// record works on a copy. The names and the start time are set to fixed text here.
const MatchRecord& sample()
{
    static const MatchRecord rec = [] {
        MatchRecord r = playEightBall(someStrikes());
        r.players[0] = "1Player";
        r.players[1] = "2Player";
        r.started = "2026-12-25T12:00:00Z";
        return r;
    }();
    return rec;
}

// Changes the text in place and returns nothing, because a fatal gtest assertion needs a void
// function. If the pattern is missing, the test is marked failed but only this helper returns; the
// caller goes on with the text unchanged. The check keeps an edit case from quietly testing an
// unedited record when the writer's spacing or field names change.
void replaceFirst(std::string& text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}
} // namespace

TEST(MatchRecordFile, AGoodRecordReadsBackAsWritten)
{
    const MatchRecord& rec = sample();
    // The forged cases below reach up to shots[2], so the sample has to hold at least three shots.
    ASSERT_GE(rec.shots.size(), 3u);
    const MatchRecordFile::ReadResult read = MatchRecordFile::fromText(MatchRecordFile::toText(rec));
    ASSERT_TRUE(read.ok) << read.reason;
    EXPECT_EQ(read.fingerprint, PhysicsFingerprint::current());
    const MatchRecord& back = read.record;
    EXPECT_EQ(back.players[1], "2Player");
    // Exact equality, not a tolerance: a replay compares bit for bit, so a value that came back
    // nearly right would already spoil it.
    EXPECT_EQ(back.cueStartX, rec.cueStartX);
    // Fatal, because the loop below indexes both lists by the same number.
    ASSERT_EQ(back.shots.size(), rec.shots.size());
    for (size_t s = 0; s < rec.shots.size(); ++s) {
        EXPECT_EQ(back.shots[s].forceX, rec.shots[s].forceX);
        EXPECT_EQ(back.shots[s].vert, rec.shots[s].vert);
        EXPECT_EQ(back.shots[s].result, rec.shots[s].result);
        for (size_t i = 0; i < 16; ++i) {
            EXPECT_EQ(back.shots[s].after[i].x, rec.shots[s].after[i].x);
            EXPECT_EQ(back.shots[s].after[i].y, rec.shots[s].after[i].y);
            EXPECT_EQ(back.shots[s].after[i].onTable, rec.shots[s].after[i].onTable);
        }
    }
    // Writing what was read gives the same bytes.
    EXPECT_EQ(MatchRecordFile::toText(back), MatchRecordFile::toText(rec));
}

TEST(MatchRecordFile, BrokenFilesAreRefusedWithTheirReason)
{
    const std::string good = MatchRecordFile::toText(sample());
    struct Case
    {
        // The name only labels a failure. The text is built when its case runs, and the lambdas
        // may hold good by reference since the table does not outlive this test.
        const char* name;
        std::function<std::string()> text;
        const char* reason; // a part of the reason
    };
    // The noise case passes its length, 6, because the bytes include a zero: built from the bare
    // literal, the string would end after three bytes. The oversized case is a single byte over
    // MAX_BYTES. The nested case has as many closing brackets as opening ones, so it is refused
    // for its depth and not for being cut.
    const Case cases[] = {
        {"empty", [] { return std::string(); }, "empty"},
        {"cut in half", [&] { return good.substr(0, good.size() / 2); }, "damaged or cut short"},
        {"cut at the last brace", [&] { return good.substr(0, good.rfind('}')); }, "damaged or cut short"},
        {"binary noise", [] { return std::string("\x1f\x8b\x08\x00\xff\xfe", 6); }, "damaged or cut short"},
        {"trailing junk", [&] { return good + "{}"; }, "damaged or cut short"},
        {"oversized", [] { return std::string(MatchRecordFile::MAX_BYTES + 1, ' '); }, "too large"},
        {"nested too deep", [] { return std::string(5000, '[') + std::string(5000, ']'); }, "damaged or cut short"},
        {"other JSON", [] { return std::string("{\"score\": 3}"); }, "not a match record"},
        {"a list", [] { return std::string("[1, 2]"); }, "not a match record"},
        {"newer version",
         [&] {
             std::string t = good;
             // The pattern includes the writer's exact spacing around the colon. The expected
             // reason is the version, not the checksum, so the player learns what is really
             // different about the file.
             replaceFirst(t, "\"version\" : 1", "\"version\" : 2");
             return t;
         },
         "version"},
        {"edited power",
         [&] {
             std::string t = good;
             // Still good JSON with an ordinary number, so the checksum is what gives it away. It
             // needs a strike in the sample with a power of exactly 100.
             replaceFirst(t, "\"power\" : 100", "\"power\" : 98");
             return t;
         },
         "checksum"},
        {"edited placement",
         [&] {
             std::string t = good;
             replaceFirst(t, "\"placed\" : false", "\"placed\" : true");
             return t;
         },
         "checksum"},
        {"fingerprint swapped",
         [&] {
             std::string t = good;
             // The checksum was made with the real fingerprint, so a swapped one counts as an edit
             // and not as a record from another build; the loop below also expects otherBuild to
             // stay false.
             replaceFirst(t, PhysicsFingerprint::current(), "0123456789abcdef");
             return t;
         },
         "checksum"},
        {"extra field",
         [&] {
             std::string t = good;
             // The new field goes in front of the format name, and the reason has to quote the
             // field it did not know.
             replaceFirst(t, "\"format\"", "\"extra\" : 1, \"format\"");
             return t;
         },
         "unknown field 'extra'"},
        {"no checksum",
         [&] {
             std::string t = good;
             // One changed letter both removes the checksum and adds a stranger; the expected
             // reason is the unknown field.
             replaceFirst(t, "\"checksum\"", "\"checksun\"");
             return t;
         },
         "unknown field"},
    };
    for (const Case& c : cases) {
        const MatchRecordFile::ReadResult read = MatchRecordFile::fromText(c.text());
        EXPECT_FALSE(read.ok) << c.name;
        EXPECT_FALSE(read.otherBuild) << c.name;
        // Looks for a part of the reason, so the rest of the wording may change without touching
        // the table.
        EXPECT_NE(read.reason.find(c.reason), std::string::npos) << c.name << ": " << read.reason;
        EXPECT_TRUE(read.record.shots.empty()) << c.name << ": nothing of a refused record is handed out";
    }
}

// Values no game writes, with a checksum that fits them: each names its place.
TEST(MatchRecordFile, ForgedValuesAreRefusedWhereTheyStand)
{
    // toText computes the checksum over the changed record, so these cases get past it and meet
    // the checks on the single fields.
    struct Case
    {
        const char* name;
        std::function<void(MatchRecord&)> change;
        const char* reason;
    };
    // Reasons count shots from 1 but balls from 0: a change to shots[1] is reported as shot 2,
    // while after[3] stays ball 3. The result 10 case changes the first shot only, so the refusal
    // comes from the shots that still follow it. The too many shots case goes one past MAX_SHOTS
    // by repeating a good shot.
    const Case cases[] = {
        {"shooter 2", [](MatchRecord& r) { r.shots[1].shooter = 2; }, "shot 2 shooter"},
        {"result 7", [](MatchRecord& r) { r.shots[0].result = 7; }, "shot 1 result"},
        {"force beyond the cue", [](MatchRecord& r) { r.shots[0].forceX = 90.0f; }, "stronger than the cue"},
        {"tip off the ball", [](MatchRecord& r) { r.shots[2].side = 30.0f; }, "shot 3 tip"},
        {"pocket 6", [](MatchRecord& r) { r.shots[0].calledPocket = 6; }, "calledPocket"},
        {"NaN position", [](MatchRecord& r) { r.shots[0].after[3].x = std::numeric_limits<double>::quiet_NaN(); },
         "shot 1 after ball 3"},
        {"ball far away", [](MatchRecord& r) { r.shots[0].after[3].y = 1.0e6; }, "after ball 3"},
        {"not a table position", [](MatchRecord& r) { r.rack[5].x = 100.123456789; }, "rack ball 5"},
        {"9-ball quest",
         [](MatchRecord& r) {
             // Each value is fine by itself; the pair is what is refused.
             r.gameMode = 0;
             r.gameKind = 1;
         },
         "quest stage is always 8-ball"},
        {"mode 5", [](MatchRecord& r) { r.gameMode = 5; }, "gameMode"},
        {"a shot after the end", [](MatchRecord& r) { r.shots[0].result = 10; }, "follows the shot that decided"},
        {"peer positions in a local game", [](MatchRecord& r) { r.shots[1].adopted = true; }, "only an online game"},
        {"too many shots", [](MatchRecord& r) { r.shots.resize(MatchRecord::MAX_SHOTS + 1, r.shots[1]); }, "shots"},
        {"long name", [](MatchRecord& r) { r.players[0] = std::string(65, 'x'); }, "players"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so the changes do not add up and the shared sample stays as
        // it was.
        MatchRecord r = sample();
        c.change(r);
        const MatchRecordFile::ReadResult read = MatchRecordFile::fromText(MatchRecordFile::toText(r));
        EXPECT_FALSE(read.ok) << c.name;
        EXPECT_NE(read.reason.find(c.reason), std::string::npos) << c.name << ": " << read.reason;
    }
}

TEST(MatchRecordFile, ARecordOfOtherPhysicsIsToldApart)
{
    // The checksum is made for this fingerprint, unlike in the swapped case above, so the record
    // is sound and differs only in the build it names.
    const MatchRecordFile::ReadResult read =
        MatchRecordFile::fromText(MatchRecordFile::toText(sample(), "00000000deadbeef"));
    EXPECT_FALSE(read.ok);
    EXPECT_TRUE(read.otherBuild);
    EXPECT_EQ(read.fingerprint, "00000000deadbeef");
    EXPECT_NE(read.reason.find("physics differ"), std::string::npos) << read.reason;
    // What it holds can still be shown.
    EXPECT_EQ(read.record.shots.size(), sample().shots.size());
}

TEST(MatchRecordFile, AMissingFileSaysSo)
{
    const MatchRecordFile::ReadResult read = MatchRecordFile::read("/nonexistent/match.json");
    EXPECT_FALSE(read.ok);
    // The reason has to repeat the path, so someone at the command line sees which file was meant.
    EXPECT_NE(read.reason.find("cannot open /nonexistent/match.json"), std::string::npos) << read.reason;
}

TEST(PhysicsFingerprint, IsSixteenHexDigitsAndStable)
{
    const std::string& f = PhysicsFingerprint::current();
    // Fatal, because the digits are not worth checking in a string of the wrong length.
    ASSERT_EQ(f.size(), 16u);
    // Finding no character outside the set means that all sixteen are lower-case hex digits.
    EXPECT_EQ(f.find_first_not_of("0123456789abcdef"), std::string::npos);
    // Compares addresses, not text: both calls must return the same static string, so a caller may
    // keep the reference.
    EXPECT_EQ(&f, &PhysicsFingerprint::current());
}
