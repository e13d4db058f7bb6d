/*
 * Runs a scoring function over numbered candidates, on a pool or in a plain loop, and records
 * which ones got a score. best() then skips the unscored slots, whose value is a meaningless 0.
 */
#include "search/ShotSearch.h"

#include "physics/TaskPool.h"

namespace ShotSearch {
Scores run(TaskPool* pool, int count, const std::function<double(int)>& score, Clock::time_point deadline,
           const std::atomic<bool>* cancel)
{
    Scores out;
    out.value.assign(size_t(count), 0.0);
    std::vector<char> done(size_t(count), 0); // one byte per slot: threads write apart
    auto one = [&](int i) {
        // Checked before a candidate starts, never during one, so a score already under way
        // finishes even if that runs past the deadline.
        if ((cancel != nullptr && cancel->load()) || Clock::now() >= deadline)
            return;
        out.value[size_t(i)] = score(i);
        done[size_t(i)] = 1;
    };
    if (pool != nullptr)
        pool->forEach(count, one);
    else
        for (int i = 0; i < count; ++i)
            one(i);
    out.scored.assign(size_t(count), false);
    for (int i = 0; i < count; ++i)
        if (done[size_t(i)] != 0) {
            out.scored[size_t(i)] = true;
            ++out.scoredCount;
        }
    out.outOfTime = out.scoredCount < count;
    return out;
}

int best(const Scores& s)
{
    int found = -1;
    for (size_t i = 0; i < s.value.size(); ++i)
        if (s.scored[i] && (found < 0 || s.value[i] > s.value[size_t(found)]))
            found = int(i);
    return found;
}
} // namespace ShotSearch
