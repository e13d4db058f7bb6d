/*
 * Compares what two games logged about one online match and turns differences into GoogleTest
 * failures that name the game, shot or line. Most checks take both parsed logs; the desync check
 * takes one, and the scan for fault words takes raw lines. EXPECT lets a check carry on, while
 * ASSERT leaves only the check itself, so the calling test continues.
 */
#include "OnlineMatchChecks.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

namespace online_check {

using online_log::Result;

namespace {

std::string lower(std::string text)
{
    // tolower is undefined for a negative char, hence the cast.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

void expectSameShots(const Match& a, const Match& b, bool all)
{
    // Without this, two logs with no finished shot would agree.
    EXPECT_FALSE(a.rests.empty()) << "no shot was played to its end";
    for (const auto& [shot, balls] : a.rests) {
        auto other = b.rests.find(shot);
        if (other == b.rests.end()) {
            if (all)
                ADD_FAILURE() << "game " << shot.first << " shot " << shot.second << " ended on one side only";
            continue;
        }
        EXPECT_EQ(balls, other->second) << "game " << shot.first << " shot " << shot.second
                                        << " ended with different balls on the two sides";
    }
    // The loop walks only a's shots. If b has the same 5 and one more, the loop passes and 5
    // against 6 fails here.
    if (all) {
        EXPECT_EQ(a.rests.size(), b.rests.size()) << "the two sides played a different number of shots";
    }
}

void expectRecordsAgree(const Match& a, const Match& b)
{
    // Two sides that both lack a record could otherwise compare equal.
    ASSERT_TRUE(a.titleWins >= 0 && b.titleWins >= 0) << "a side never showed the title";
    EXPECT_EQ(a.titleWins, b.titleLosses) << "one side's saved wins are not the other's losses";
    EXPECT_EQ(a.titleLosses, b.titleWins) << "one side's saved losses are not the other's wins";
}

void expectOppositeResults(const Match& a, const Match& b, int games)
{
    // The sizes come first because the loop indexes both lists up to `games`.
    ASSERT_EQ(int(a.results.size()), games);
    ASSERT_EQ(int(b.results.size()), games);
    // At i = 1 wins plus losses must be 2, so both games have to start with an empty record.
    for (int i = 0; i < games; ++i) {
        const Result& left = a.results[std::size_t(i)];
        const Result& right = b.results[std::size_t(i)];
        EXPECT_EQ(left.game, right.game);
        EXPECT_NE(left.won, right.won) << "game " << left.game << ": both sides think they "
                                       << (left.won ? "won" : "lost");
        // Each decided game is one more win or loss on each side.
        EXPECT_EQ(left.wins + left.losses, i + 1) << "game " << left.game << ": saved record counts the wrong games";
        EXPECT_EQ(right.wins + right.losses, i + 1) << "game " << right.game << ": saved record counts the wrong games";
    }
    expectRecordsAgree(a, b);
}

void expectNoDesync(const Match& m)
{
    ASSERT_FALSE(m.desyncCounts.empty()) << "the receiver never compared a shot with the shooter's positions";
    // Only the last count is read; it is taken as the match's total.
    EXPECT_EQ(m.desyncCounts.back(), 0) << "shots whose positions differed between the two sides";
}

void expectClean(const std::vector<std::string>& lines, const std::string& name)
{
    // Lower case, as the line is lowered first. They match inside words: "Assertion" trips
    // "assert".
    const char* faults[] = {"error", "warning", "sanitizer", "dropped", "leak", "abort", "assert"};
    for (const std::string& line : lines) {
        const std::string text = lower(line);
        for (const char* fault : faults)
            EXPECT_EQ(text.find(fault), std::string::npos) << name << " logged: " << line;
    }
}

void reportLatency(const Match& a, const Match& b)
{
    // Sets no limit, so a slow machine cannot fail a test here.
    std::printf("strike to peer strike over %s\n", online_log::summary(online_log::strikeDelays(a, b)).c_str());
}

} // namespace online_check
