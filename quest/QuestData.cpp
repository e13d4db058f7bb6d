/*
 * Turns one text entry of the quest file into a stage record, and holds the XOR and number
 * conversions used on the way. setData splits the entry at "|" and pulls the fields through a
 * FieldReader in a fixed order, because a field is known only by its position. The reader
 * remembers a failure instead of stopping, so the parser asks for it in the list loops and again
 * at the end. Values gather in a temporary record that replaces the object only after the whole
 * entry has passed.
 */
#include "quest/QuestData.h"

#include "quest/QuestFile.h"
#include "quest/QuestKey.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {
// Reals always read with "." as the decimal separator, whatever the process locale.
locale_t cLocale()
{
    // Built on the first call and kept for the life of the process, so it is not freed.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

// The fields of one entry, read in order; running past the end marks the
// entry as short instead of reading outside it.
class FieldReader
{
public:
    explicit FieldReader(std::vector<std::string> f) : fields(std::move(f)) {}

    const std::string* next()
    {
        if (pos >= fields.size()) {
            shortEntry = true;
            return nullptr;
        }
        return &fields[pos++];
    }
    int32_t readInt()
    {
        const std::string* f = next();
        return f == nullptr ? 0 : QuestData::readInt(*f);
    }
    float readX()
    {
        const std::string* f = next();
        return checkFinite(f == nullptr ? 0.0f : QuestData::fileToX(QuestData::readReal(*f)));
    }
    float readY()
    {
        const std::string* f = next();
        return checkFinite(f == nullptr ? 0.0f : QuestData::fileToY(QuestData::readReal(*f)));
    }
    bool failed() const { return shortEntry || badNumber; }

private:
    // Text such as "nan" or "inf" is a valid real to strtod, so it has to be caught here by value.
    float checkFinite(float v)
    {
        if (!std::isfinite(v))
            badNumber = true;
        return v;
    }

    std::vector<std::string> fields;
    size_t pos = 0;
    bool shortEntry = false;
    bool badNumber = false;
};

bool hitsValid(const std::vector<int32_t>& hits)
{
    // Block pictures exist for 1-5 hits left.
    for (int32_t h : hits)
        if (h < 1 || h > 5)
            return false;
    return true;
}
} // namespace

QuestData::QuestData()
{
    init();
}

// Leaves the lists alone; a full reset needs clearData as well.
void QuestData::init()
{
    missionKind = 0;
    shotsLeft = 0;
    cueX = cueY = 0.0f;
    keyBall = 0;
    keyBallX = keyBallY = 0.0f;
    ballCount = 0;
    for (int32_t& p : pocketOpen)
        p = 0;
    boxCount = 0;
    circleCount = 0;
}

void QuestData::clearData()
{
    ballX.clear();
    ballY.clear();
    boxX.clear();
    boxY.clear();
    boxHits.clear();
    circleX.clear();
    circleY.clear();
    circleHits.clear();
}

bool QuestData::setData(const std::string& entry)
{
    FieldReader f(QuestFile::split(entry, '|'));
    QuestData d;
    d.missionKind = f.readInt();
    d.shotsLeft = f.readInt();
    d.cueX = f.readX();
    d.cueY = f.readY();
    d.keyBall = f.readInt();
    d.keyBallX = f.readX();
    d.keyBallY = f.readY();

    d.ballCount = f.readInt();
    // Mission 1 numbers the listed balls without the 8, so one fewer fits.
    const int32_t maxBalls = d.missionKind == 1 ? MAX_BALLS - 1 : MAX_BALLS;
    // A missing count reads as 0 and gets past this test; the failed() check at the end rejects
    // it.
    if (d.ballCount < 0 || d.ballCount > maxBalls)
        return false;
    for (int32_t i = 0; i < d.ballCount && !f.failed(); ++i) {
        d.ballX.push_back(f.readX());
        d.ballY.push_back(f.readY());
    }

    for (int32_t& p : d.pocketOpen)
        p = f.readInt();
    d.boxCount = f.readInt();
    if (d.boxCount < 0 || d.boxCount > MAX_BLOCKS)
        return false;
    for (int32_t j = 0; j < d.boxCount && !f.failed(); ++j) {
        d.boxX.push_back(f.readX());
        d.boxY.push_back(f.readY());
        d.boxHits.push_back(f.readInt());
    }

    d.circleCount = f.readInt();
    // Squares use up the shared limit first: with 30 of them, at most 6 circles fit.
    if (d.circleCount < 0 || d.circleCount > MAX_BLOCKS - d.boxCount)
        return false;
    for (int32_t j = 0; j < d.circleCount && !f.failed(); ++j) {
        d.circleX.push_back(f.readX());
        d.circleY.push_back(f.readY());
        d.circleHits.push_back(f.readInt());
    }

    if (f.failed() || !hitsValid(d.boxHits) || !hitsValid(d.circleHits))
        return false;
    *this = std::move(d);
    return true;
}

// The key restarts at its first character on each call, so data must be passed whole or cut at
// multiples of 3 bytes.
void QuestData::decBytes(char* buffer, int length)
{
    if (buffer == nullptr)
        return;
    for (int i = 0; i < length; ++i)
        buffer[i] = char(buffer[i] ^ QUEST_KEY[i % 3]);
}

void QuestData::encBytes(char* buffer, int length)
{
    decBytes(buffer, length);
}

float QuestData::fileToX(double v)
{
    // For example, 100 in the file becomes 41.5 here and 77.25 in fileToY.
    return float(v * 0.75 - 33.5);
}

float QuestData::fileToY(double v)
{
    return float(v * 0.75 + 2.25);
}

int32_t QuestData::readInt(const std::string& field)
{
    // Text without leading digits gives 0, and "12abc" gives 12. strtoll stops at the long long
    // limits, so even a 30-digit number ends up clamped below.
    const long long v = std::strtoll(field.c_str(), nullptr, 10);
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return int32_t(v);
}

double QuestData::readReal(const std::string& field)
{
    return strtod_l(field.c_str(), nullptr, cLocale());
}
