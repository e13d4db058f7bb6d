/*
 * Keeps two 32-bit words that srand() sets and rand() mixes into each result, wrapping on
 * overflow. The starting values equal those of srand(0).
 */
#include "app/BuildConstants.h"
#include "app/utils.h"

#include <cstdint>
#include <ctime>

namespace {

uint32_t s_s0 = 0;
uint32_t s_s1 = build::RANDOM_MIX;
bool s_launchSeedSet = false;
unsigned s_launchSeed = 0;

} // namespace

namespace utils {

void srand(unsigned seed)
{
    s_s0 = seed;
    s_s1 = seed ^ build::RANDOM_MIX;
}

void srand()
{
    srand(s_launchSeedSet ? s_launchSeed : static_cast<unsigned>(std::time(nullptr)));
}

void setLaunchSeed(unsigned seed)
{
    s_launchSeed = seed;
    s_launchSeedSet = true;
}

unsigned rand()
{
    // With the words 8 and 1 this gives 2 + 32 + 1 = 35; the words then become 35 and 36.
    uint32_t r = (s_s0 >> 2) + (s_s0 << 2) + s_s1;
    s_s0 = r;
    s_s1 += r;
    return r;
}

} // namespace utils
