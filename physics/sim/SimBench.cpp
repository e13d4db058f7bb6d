/*
 * Measures how fast shots are simulated and whether repeating them gives bit-identical results.
 * Shots come from a JSON file or from two built-in breaks; each is played on a new table by
 * striking the cue ball, running until the shot ends or the step limit is reached, and taking a
 * fingerprint of the final state. run() times the shots one after another on the calling thread.
 * runThreaded() plays the same set on a pool of one and then on a larger pool, and compares both
 * speed and fingerprints.
 */
#include "physics/sim/SimBench.h"

#include "physics/TaskPool.h"
#include "physics/sim/SimTable.h"

#include <box2d/b2_body.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {
// At 60 steps per second this limits a shot to 36000 steps, or 600 seconds of table time.
constexpr int MAX_SHOT_STEPS = 60 * 600;

bool readNumber(const Json::Value& shot, const char* key, float& out)
{
    // A missing key reads as a null value, which is not numeric and so is refused below.
    const Json::Value& v = shot[key];
    if (!v.isNumeric())
        return false;
    const double d = v.asDouble();
    if (!std::isfinite(d) || std::fabs(d) > 1.0e6)
        return false;
    out = float(d);
    return true;
}

// Bit pattern of the final state, for comparing repetitions exactly.
std::vector<uint32_t> fingerprint(GameEngine& engine, int steps)
{
    std::vector<uint32_t> bits;
    // The layout is the step count and then four words per ball, so 1 + 16 x 4 = 65 words.
    bits.push_back(uint32_t(steps));
    for (int i = 0; i < GameEngine::BALL_COUNT; ++i) {
        b2Body* body = engine.getBallBody(i);
        const float values[3] = {body->GetPosition().x, body->GetPosition().y, body->GetAngle()};
        for (float v : values) {
            uint32_t u;
            // Comparing bits is stricter than comparing floats: 0.0 and -0.0 differ here, and a
            // NaN equals the same NaN.
            std::memcpy(&u, &v, sizeof u);
            bits.push_back(u);
        }
        bits.push_back(engine.getBallData(i)->onTable ? 1u : 0u);
    }
    return bits;
}

// FNV-1a over the fingerprints of a set, shot by shot: one word that two
// builds can compare.
uint64_t digestOf(const std::vector<std::vector<uint32_t>>& fingerprints)
{
    uint64_t h = 14695981039346656037ull;
    for (const std::vector<uint32_t>& shot : fingerprints)
        for (uint32_t word : shot)
            for (int byte = 0; byte < 4; ++byte) {
                // Bytes are taken by shifting, lowest first, so the digest does not depend on the
                // machine's byte order: 0x01020304 is fed in as 04, 03, 02, 01.
                h ^= (word >> (8 * byte)) & 0xFFu;
                h *= 1099511628211ull;
            }
    return h;
}

struct ShotOutcome
{
    int steps = 0;
    std::vector<uint32_t> bits;
};

ShotOutcome simulate(const BenchShot& s)
{
    // Each call builds its own table, so pool threads share no engine.
    SimTable table(0, s.cueX, s.cueY);
    table.engine().applyForce(0, s.forceX, s.forceY, s.side, s.vert);
    ShotOutcome out;
    out.steps = table.runShot(MAX_SHOT_STEPS);
    out.bits = fingerprint(table.engine(), out.steps);
    return out;
}

struct PoolRun
{
    double stepsPerSecond = 0.0; // over wall time
    double cpuSeconds = 0.0;     // of the whole process, every thread
};

// Every shot of the set `reps` times over the pool.
PoolRun poolRun(TaskPool& pool, const std::vector<BenchShot>& shots, int reps, std::vector<ShotOutcome>& outcomes)
{
    // All slots exist before the pool starts; each item then fills its own slot and the vector
    // does not move.
    outcomes.assign(shots.size() * size_t(reps), ShotOutcome());
    const std::clock_t cpuStart = std::clock();
    const auto start = std::chrono::steady_clock::now();
    // The index runs through the set once per repetition: with 200 shots, item 450 is shot 50 of
    // the third repetition.
    pool.forEach(int(outcomes.size()), [&](int i) { outcomes[size_t(i)] = simulate(shots[size_t(i) % shots.size()]); });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    PoolRun run;
    run.cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    long long steps = 0;
    for (const ShotOutcome& o : outcomes)
        steps += o.steps;
    run.stepsPerSecond = seconds > 0.0 ? double(steps) / seconds : 0.0;
    return run;
}

double percentile(std::vector<double> sorted, double q)
{
    // Nearest rank on a sorted copy.
    std::sort(sorted.begin(), sorted.end());
    // With five times, q = 0.5 gives ceil(2.5) = 3, the third smallest, and q = 0.95 gives
    // ceil(4.75) = 5, the largest.
    size_t rank = size_t(std::ceil(q * double(sorted.size())));
    rank = std::clamp<size_t>(rank, 1, sorted.size());
    return sorted[rank - 1];
}
} // namespace

bool SimBench::loadShots(const std::string& path, std::vector<BenchShot>& shots, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read shot file " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();

    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string parseError;
    const std::string s = text.str();
    if (!reader->parse(s.data(), s.data() + s.size(), &root, &parseError)) {
        error = "shot file " + path + " is not JSON";
        return false;
    }
    // The object test must come first, because looking up a key in a list or a number is an error
    // in JsonCpp.
    if (!root.isObject() || !root["shots"].isArray() || root["shots"].empty()) {
        error = "shot file " + path + " has no \"shots\" list";
        return false;
    }
    // Cleared once the file has parsed. A bad shot further on leaves the earlier ones in the list,
    // so callers must go by the return value.
    shots.clear();
    for (const Json::Value& shot : root["shots"]) {
        BenchShot b;
        if (!shot.isObject() || !readNumber(shot, "cueX", b.cueX) || !readNumber(shot, "cueY", b.cueY) ||
            !readNumber(shot, "forceX", b.forceX) || !readNumber(shot, "forceY", b.forceY) ||
            !readNumber(shot, "side", b.side) || !readNumber(shot, "vert", b.vert)) {
            error = "shot " + std::to_string(shots.size()) + " of " + path +
                    " needs finite cueX, cueY, forceX, forceY, side, vert";
            return false;
        }
        shots.push_back(b);
    }
    return true;
}

std::vector<BenchShot> SimBench::breakStraight()
{
    BenchShot b;
    b.cueX = GameEngine::CUE_START_X;
    b.cueY = GameEngine::CUE_START_Y;
    // Straight up the table at full power, with no spin.
    b.forceX = 0.0f;
    b.forceY = 100.0f;
    return {b};
}

std::vector<BenchShot> SimBench::breakAtNine()
{
    // This table is not played; it supplies the racked positions of the 9 and the cue ball.
    SimTable rack(0, GameEngine::CUE_START_X, GameEngine::CUE_START_Y);
    GameEngine& engine = rack.engine();
    const float dx = engine.getBallPosX(9) - engine.getBallPosX(0);
    const float dy = engine.getBallPosY(9) - engine.getBallPosY(0);
    const float len = std::sqrt(dx * dx + dy * dy);
    BenchShot b;
    b.cueX = GameEngine::CUE_START_X;
    b.cueY = GameEngine::CUE_START_Y;
    // Dividing by the length keeps the force at 60 whatever the distance: an offset of 30, 40 has
    // length 50 and gives 36, 48.
    b.forceX = 60.0f * dx / len;
    b.forceY = 60.0f * dy / len;
    return {b};
}

Json::Value SimBench::run(const std::string& name, const std::vector<BenchShot>& shots, int reps)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> times; // ms per shot, over every repetition
    times.reserve(shots.size() * size_t(reps));
    std::vector<std::vector<uint32_t>> first(shots.size());
    bool deterministic = true;
    long long stepsOneRep = 0;
    long long stepsAll = 0;
    double secondsAll = 0.0;

    for (int rep = 0; rep < reps; ++rep) {
        for (size_t i = 0; i < shots.size(); ++i) {
            const BenchShot& s = shots[i];
            // Built before the clock starts, so the time covers the strike and the steps but not
            // setting up the table.
            SimTable table(0, s.cueX, s.cueY);
            const auto start = Clock::now();
            table.engine().applyForce(0, s.forceX, s.forceY, s.side, s.vert);
            const int steps = table.runShot(MAX_SHOT_STEPS);
            const auto end = Clock::now();

            const double seconds = std::chrono::duration<double>(end - start).count();
            times.push_back(seconds * 1000.0);
            secondsAll += seconds;
            stepsAll += steps;
            // The first repetition supplies the reference fingerprints that later ones must match;
            // with a single repetition nothing is compared and the result stays true.
            if (rep == 0) {
                stepsOneRep += steps;
                first[i] = fingerprint(table.engine(), steps);
            } else if (fingerprint(table.engine(), steps) != first[i])
                deterministic = false;
        }
    }

    Json::Value out(Json::objectValue);
    out["name"] = name;
    out["shots"] = Json::UInt64(shots.size());
    out["reps"] = reps;
    out["medianMs"] = percentile(times, 0.5);
    out["p95Ms"] = percentile(times, 0.95);
    // Counts one repetition, so it does not grow with reps, while the speed below uses the steps
    // and time of all repetitions.
    out["totalSteps"] = Json::Int64(stepsOneRep);
    out["stepsPerSecond"] = secondsAll > 0.0 ? double(stepsAll) / secondsAll : 0.0;
    out["deterministic"] = deterministic;
    // Room for 16 hex digits and the terminating zero.
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016llx", (unsigned long long)digestOf(first));
    out["digest"] = digest;
    return out;
}

Json::Value SimBench::runThreaded(const std::vector<BenchShot>& shots, int reps, int threads)
{
    std::vector<ShotOutcome> one, many;
    // A pool of one has no workers and runs the items on this thread, so both runs go through the
    // same code and differ in thread count alone.
    TaskPool single(1);
    const PoolRun oneRun = poolRun(single, shots, reps, one);
    TaskPool pool(threads);
    const PoolRun manyRun = poolRun(pool, shots, reps, many);
    const double oneRate = oneRun.stepsPerSecond;
    const double manyRate = manyRun.stepsPerSecond;

    bool deterministic = true;
    // The one-thread run's first repetition is the reference for both runs, so a difference
    // between repetitions or between thread counts clears the flag.
    for (size_t i = 0; i < many.size(); ++i)
        if (many[i].bits != one[i % shots.size()].bits || one[i].bits != one[i % shots.size()].bits)
            deterministic = false;

    Json::Value out(Json::objectValue);
    out["threads"] = threads;
    out["shots"] = Json::UInt64(shots.size());
    out["reps"] = reps;
    out["oneThreadStepsPerSecond"] = oneRate;
    out["stepsPerSecond"] = manyRate;
    // For example, 30000 steps per second on one thread and 105000 on four give 3.5.
    out["scaling"] = oneRate > 0.0 ? manyRate / oneRate : 0.0;
    // The same work's processor time on one thread over that on N: 1 when the
    // threads cost each other nothing, whatever else the machine runs.
    out["cpuEfficiency"] = manyRun.cpuSeconds > 0.0 ? oneRun.cpuSeconds / manyRun.cpuSeconds : 0.0;
    out["deterministic"] = deterministic;
    return out;
}
