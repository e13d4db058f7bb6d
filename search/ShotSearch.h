#pragma once

#include "quest/QuestShot.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

class TaskPool;

// Scores candidate shots side by side on a thread pool, each on a table of
// its own, until every one is scored, the time is up or the caller cancels.
// A score depends on its shot alone, so the result is the same on any number
// of threads as long as every candidate is scored.
namespace ShotSearch {
using Clock = std::chrono::steady_clock;

struct Scores
{
    std::vector<double> value; // one per candidate; valid where scored
    std::vector<bool> scored;
    int scoredCount = 0;
    bool outOfTime = false; // some were left unscored
};

// score(i) for each i in [0, count); pool null scores on the calling thread.
Scores run(TaskPool* pool, int count, const std::function<double(int)>& score, Clock::time_point deadline,
           const std::atomic<bool>* cancel = nullptr);

// The index of the highest score (the first of equals), -1 when none was scored.
int best(const Scores& scores);
} // namespace ShotSearch
