#include "tools/quest/StageGenerator.h"

#include "physics/GameEngine.h"
#include "quest/QuestData.h"
#include "quest/QuestFile.h"

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {
// Ranges of centres in file units that keep a ball or a block inside the play area.
constexpr int BALL_MIN_X = 131, BALL_MAX_X = 509, BALL_MIN_Y = 78, BALL_MAX_Y = 886;
constexpr int BLOCK_MIN_X = 161, BLOCK_MAX_X = 480, BLOCK_MIN_Y = 107, BLOCK_MAX_Y = 858;

struct Pos
{
    int x;
    int y;
};

struct Block
{
    bool square;
    Pos at;
    int hits;
};

struct Layout
{
    int mission = 0;
    int shots = 10;
    Pos cue{};
    int keyBall = 0;
    Pos key{0, 0};
    std::vector<Pos> balls;
    int open[6] = {1, 1, 1, 1, 1, 1};
    std::vector<Block> blocks;
};

std::string entryOf(const Layout& l)
{
    std::string s;
    auto add = [&s](int v) {
        if (!s.empty())
            s += '|';
        s += std::to_string(v);
    };
    add(l.mission);
    add(l.shots);
    add(l.cue.x);
    add(l.cue.y);
    add(l.keyBall);
    add(l.key.x);
    add(l.key.y);
    add(int(l.balls.size()));
    for (const Pos& p : l.balls) {
        add(p.x);
        add(p.y);
    }
    for (int o : l.open)
        add(o);
    for (bool square : {true, false}) {
        int n = 0;
        for (const Block& b : l.blocks)
            n += b.square == square ? 1 : 0;
        add(n);
        for (const Block& b : l.blocks)
            if (b.square == square) {
                add(b.at.x);
                add(b.at.y);
                add(b.hits);
            }
    }
    return s;
}

// Ball numbers in the order the entry lists them (mission 1 skips the 8).
int listedNumber(int mission, int i)
{
    return mission == 1 && i >= 7 ? i + 2 : i + 1;
}

// Places balls and blocks one by one on a scratch table, each where the
// engine's checks accept it.
class Placer
{
public:
    explicit Placer(std::mt19937_64& r) : rng(r), table(std::make_unique<GameEngine>(0, nullptr))
    {
        for (int b = 0; b < GameEngine::BALL_COUNT; ++b)
            table->setBallPos(b, 100.0f + 40.0f * float(b), 1500.0f);
    }

    bool ballAt(int ball, Pos p)
    {
        const float x = QuestData::fileToX(p.x), y = QuestData::fileToY(p.y);
        if (table->givenPosCollide(ball, x, y))
            return false;
        table->setBallPos(ball, x, y);
        return true;
    }

    bool randomBall(int ball, Pos& out, int minY = BALL_MIN_Y, int maxY = BALL_MAX_Y)
    {
        for (int tries = 0; tries < 400; ++tries) {
            Pos p{uniform(BALL_MIN_X, BALL_MAX_X), uniform(minY, maxY)};
            if (ballAt(ball, p)) {
                out = p;
                return true;
            }
        }
        return false;
    }

    bool blockAt(const Block& b)
    {
        const float x = QuestData::fileToX(b.at.x), y = QuestData::fileToY(b.at.y);
        const float half = QuestData::BOX_SIZE / 2.0f;
        b2Body* body = b.square ? table->addPenaltyBoxBody(x, y, half, half)
                                : table->addPenaltyCircleBody(x, y, QuestData::CIRCLE_RADIUS);
        return body != nullptr;
    }

    bool randomBlock(Block& b)
    {
        for (int tries = 0; tries < 400; ++tries) {
            b.at = Pos{uniform(BLOCK_MIN_X, BLOCK_MAX_X), uniform(BLOCK_MIN_Y, BLOCK_MAX_Y)};
            if (blockAt(b))
                return true;
        }
        return false;
    }

    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

private:
    std::mt19937_64& rng;
    std::unique_ptr<GameEngine> table;
};

// Hand-laid teaching stages: a straight pot, a cut, the guide line, (spin is
// drawn by spinLesson), a block, a covered pocket, the black ball alone,
// balls in number order.
Layout teaching(int index)
{
    Layout l;
    l.shots = 5;
    switch (index) {
    case 0: // straight into the left middle pocket
        l.cue = {378, 481};
        l.balls = {{190, 481}};
        break;
    case 1: // a gentle cut into the top left corner
        l.cue = {300, 420};
        l.balls = {{190, 780}};
        break;
    case 2: // two balls: follow the guide line to each pocket
        l.cue = {320, 300};
        l.balls = {{200, 700}, {440, 300}};
        break;
    case 4: // a block beside the path
        l.cue = {320, 250};
        l.balls = {{200, 760}};
        l.blocks = {{true, {300, 560}, 1}};
        break;
    case 5: // the near corner is covered
        l.cue = {330, 330};
        l.balls = {{190, 200}};
        l.open[5] = 0;
        break;
    case 6: // the black ball on its own, one other ball in the way of nothing
        l.mission = 1;
        l.cue = {300, 350};
        l.keyBall = 8;
        l.key = {220, 760};
        l.balls = {{450, 250}};
        break;
    default: // number order
        l.mission = 2;
        l.shots = 6;
        l.cue = {320, 300};
        l.balls = {{200, 650}, {440, 600}, {300, 820}};
        break;
    }
    return l;
}

int clampi(int v, int lo, int hi)
{
    return std::max(lo, std::min(hi, v));
}

constexpr int SPIN_LESSON = 3;

// One ball within reach of a corner and the cue ball placed so that a
// centre-ball shot sends it after the object ball or into another pocket;
// the solver keeps the layout only if follow, draw or side is needed.
std::string spinLesson(uint64_t attempt)
{
    std::mt19937_64 rng(0x5EED5A1Dull + attempt * 0x9E3779B97F4A7C15ull);
    for (;;) {
        Placer place(rng);
        Layout l;
        l.shots = 5;
        // The ball a hand's width from the top left corner, the cue ball further down.
        const Pos ball{place.uniform(160, 280), place.uniform(740, 850)};
        const Pos cue{place.uniform(200, 480), place.uniform(450, 680)};
        if (!place.ballAt(1, ball) || !place.ballAt(0, cue))
            continue;
        l.cue = cue;
        l.balls = {ball};
        return entryOf(l);
    }
}
} // namespace

bool StageGenerator::needsSpin(int index)
{
    return index == SPIN_LESSON;
}

std::string StageGenerator::make(int index, uint64_t attempt)
{
    if (index == SPIN_LESSON)
        return spinLesson(attempt);
    if (index < TEACHING_STAGES && attempt == 0)
        return entryOf(teaching(index));

    std::mt19937_64 rng(0x9E3779B97F4A7C15ull * uint64_t(index + 1) + attempt * 0xD1B54A32D192ED03ull);
    auto chance = [&rng](double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(rng) < p; };
    const double t = std::clamp(double(index - TEACHING_STAGES) / 691.0, 0.0, 1.0);

    for (;;) {
        Placer place(rng);
        Layout l;
        const double m = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
        l.mission = index < 20 ? (m < 0.7 ? 0 : (m < 0.85 ? 1 : 2)) : (m < 0.5 ? 0 : (m < 0.75 ? 1 : 2));

        int balls = 0;
        if (l.mission == 0)
            balls = clampi(1 + int(t * 5.0) + place.uniform(0, 2), 1, 7);
        else if (l.mission == 2)
            balls = clampi(2 + int(t * 3.5) + place.uniform(0, 1), 2, 6);
        else
            balls = clampi(1 + int(t * 6.0) + place.uniform(0, 2), 1, 9);
        if (index < 20)
            balls = std::min(balls, 3);

        bool ok = place.randomBall(0, l.cue, BALL_MIN_Y, 500);
        if (l.mission == 1) {
            l.keyBall = 8;
            ok = ok && place.randomBall(8, l.key);
        }
        for (int i = 0; ok && i < balls; ++i) {
            Pos p;
            ok = place.randomBall(listedNumber(l.mission, i), p);
            l.balls.push_back(p);
        }

        int covered = clampi(int(t * 2.6 + std::uniform_real_distribution<double>(0.0, 0.9)(rng)), 0, 3);
        if (index < 25)
            covered = std::min(covered, chance(0.3) ? 1 : 0);
        for (int c = 0; c < covered; ++c)
            l.open[place.uniform(0, 5)] = 0;

        int blocks = clampi(int(t * 3.6 + std::uniform_real_distribution<double>(0.0, 1.0)(rng)), 0, 4);
        if (index < 30)
            blocks = std::min(blocks, chance(0.4) ? 1 : 0);
        for (int j = 0; ok && j < blocks; ++j) {
            Block b{chance(0.5), {0, 0}, clampi(1 + place.uniform(0, int(t * 4.5)), 1, 5)};
            ok = place.randomBlock(b);
            l.blocks.push_back(b);
        }
        if (!ok)
            continue;
        l.shots = int(l.balls.size()) + 4;
        if (l.mission == 1)
            l.shots = 3;
        return entryOf(l);
    }
}

int StageGenerator::shotsFor(int index, int solutionShots)
{
    if (index < TEACHING_STAGES)
        return solutionShots + 3;
    // Spare shots shrink from 3 to 0 along the campaign, with some variety.
    const double t = double(index - TEACHING_STAGES) / 691.0;
    const int spare = clampi(3 - int(t * 3.5) + ((index * 7) % 3 == 0 ? 1 : 0), 0, 3);
    return solutionShots + spare;
}

std::string StageGenerator::withShots(const std::string& entry, int shots)
{
    const size_t first = entry.find('|');
    const size_t second = entry.find('|', first + 1);
    return entry.substr(0, first + 1) + std::to_string(shots) + entry.substr(second);
}
