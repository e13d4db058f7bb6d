// The checks the end-to-end tests make on what two games playing one online
// match logged.
#pragma once

#include "server/testing/OnlineMatchLog.h"

#include <string>
#include <vector>

namespace online_check {

using online_log::Match;

// Every shot both logged ended with the same balls; with `all`, both logged the same shots.
void expectSameShots(const Match& a, const Match& b, bool all = true);
// `games` decided games, each won by exactly one side, with saved records that mirror each other.
void expectOppositeResults(const Match& a, const Match& b, int games);
// The saved records both showed at the title last mirror each other (a's wins are b's losses).
void expectRecordsAgree(const Match& a, const Match& b);
// The receiver compared shots and none differed.
void expectNoDesync(const Match& m);
// No error, warning, sanitizer report or dropped message in the log.
void expectClean(const std::vector<std::string>& lines, const std::string& name);
// Prints the shooter's strike to the receiver's strike over the match.
void reportLatency(const Match& a, const Match& b);

} // namespace online_check
