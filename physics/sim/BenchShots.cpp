// Writes the simulation benchmark's default shot set: a fixed number of shots
// drawn from a fixed seed, so every build replays the same file.
//   pocketpool-benchshots OUT.json
#include "physics/sim/SimTable.h"

#include <json/json.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <numbers>

namespace {
constexpr std::uint32_t SEED = 20240601;
constexpr int SHOT_COUNT = 200;
constexpr float MIN_POWER = 5.0f;   // force argument, as the gauge's weakest useful pull
constexpr float MAX_POWER = 100.0f; // force argument at full power
constexpr float MAX_TIP = 20.0f;    // tip offset from the centre, table px

// Mulberry32: small, fast and the same on every platform.
class Mulberry32
{
public:
    explicit Mulberry32(std::uint32_t seed) : state(seed) {}
    float next() // [0, 1)
    {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on.
        state += 0x6D2B79F5u;
        std::uint32_t t = state;
        t = (t ^ (t >> 15)) * (t | 1u);
        t ^= t + (t ^ (t >> 7)) * (t | 61u);
        // The shift leaves 24 bits, which a float holds exactly, so the largest result is 16777215
        // / 16777216, still below 1.
        return static_cast<float>((t ^ (t >> 14)) >> 8) / 16777216.0f;
    }
    float between(float low, float high) { return low + (high - low) * next(); }

private:
    std::uint32_t state;
};

// The scale sets the decimals kept: 1.23456 with scale 1000 becomes 1.235.
double rounded(float value, double scale)
{
    return std::round(value * scale) / scale;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: pocketpool-benchshots OUT.json\n";
        return 2;
    }
    Mulberry32 random(SEED);
    SimTable rack(0, 240.0f, 220.0f);
    Json::Value shots(Json::arrayValue);
    int rejected = 0;
    // All shots draw from one sequence, so adding, removing or reordering a draw changes the shots
    // that follow.
    for (int id = 0; id < SHOT_COUNT; ++id) {
        float x = 0.0f, y = 0.0f;
        for (;;) {
            // Two statements fix the order of the draws; as arguments of one call their order
            // would be unspecified.
            x = random.between(0.0f, 480.0f);
            y = random.between(0.0f, 800.0f);
            if (!rack.engine().givenPosCollide(0, x, y))
                break;
            // A rejected position has used up two draws, so a change in the collision test also
            // shifts the later shots.
            ++rejected;
        }
        const float power = random.between(MIN_POWER, MAX_POWER);
        const float angle = random.between(0.0f, 2.0f * std::numbers::pi_v<float>);
        // The square root spreads the tips evenly over the disc's area: a draw of 0.25 gives 10
        // px, and a quarter of the area lies within that half radius.
        const float tip = MAX_TIP * std::sqrt(random.next());
        const float tipAngle = random.between(0.0f, 2.0f * std::numbers::pi_v<float>);
        Json::Value shot;
        shot["id"] = id;
        shot["cueX"] = rounded(x, 1000);
        shot["cueY"] = rounded(y, 1000);
        shot["forceX"] = rounded(power * std::cos(angle), 10000);
        shot["forceY"] = rounded(power * std::sin(angle), 10000);
        shot["side"] = rounded(tip * std::cos(tipAngle), 1000);
        shot["vert"] = rounded(tip * std::sin(tipAngle), 1000);
        shots.append(shot);
    }
    Json::Value root;
    root["seed"] = SEED;
    root["prng"] = "mulberry32";
    root["count"] = SHOT_COUNT;
    root["rejectedPositions"] = rejected;
    root["units"] = "cueX,cueY,side,vert: table px; forceX,forceY: force argument of applyForce (power x unit aim)";
    root["shots"] = shots;
    // Written beside the target and renamed at the end, so a failed write leaves an existing file
    // as it was.
    const std::string tmp = std::string(argv[1]) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << Json::StyledWriter().write(root);
        // Flushing here brings out write errors before the rename.
        if (!out.flush()) {
            std::cerr << "pocketpool-benchshots: cannot write " << tmp << "\n";
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), argv[1]) != 0) {
        std::cerr << "pocketpool-benchshots: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
