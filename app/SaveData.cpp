/*
 * Holds the player's progress and runs the heart recharge from a stored deadline instead of a
 * running timer, so hearts that fell due while the application was closed are added at the next
 * check. checkChargeTime deals with a missing or future deadline and passes a reached one to
 * checkHeartCharge, which adds the hearts and moves the deadline. useHeart starts a recharge when
 * the count drops below ten. These rules save what they change; after a plain setter or a JSON
 * read, saving is left to the caller.
 */
#include "app/SaveData.h"

#include "app/SaveDataFile.h"
#include "app/ServiceHooks.h"
#include "app/VarList.h"
#include "engine/JsonText.h"

#include <json/json.h>

#include <cinttypes>
#include <cstdio>
#include <limits>

namespace {

constexpr int NEW_MOVE_ITEMS = 2;
constexpr int NEW_HEARTS = 30;

struct Field
{
    const char* key;
    int64_t value;
};

// jsoncpp sorts object keys; the save file keeps the record's own order, in
// the styled writer's layout.
std::string styledObject(const Field* fields, size_t count)
{
    std::string out = "{\n";
    for (size_t i = 0; i < count; ++i) {
        // The longest line takes 44 characters, with a 14-letter key and a 20-character number, so
        // 96 is enough. Keys are written unescaped and must not contain quotes.
        char line[96];
        std::snprintf(line, sizeof line, "   \"%s\" : %" PRId64 "%s\n", fields[i].key, fields[i].value,
                      i + 1 < count ? "," : "");
        out += line;
    }
    out += "}\n";
    return out;
}

int readInt(const Json::Value& root, const char* key)
{
    const Json::Value& v = root[key];
    // asInt fails on a number outside the int range, so 3000000000 is caught here and reads as 0.
    return v.isNumeric() && v.isConvertibleTo(Json::intValue) ? v.asInt() : 0;
}

int64_t readInt64(const Json::Value& root, const char* key)
{
    const Json::Value& v = root[key];
    if (v.isInt64())
        return v.asInt64();
    // The bounds lie just inside the int64_t range, which keeps the cast defined; 1e19 reads as 0.
    if (v.isDouble() && v.asDouble() >= -9.2e18 && v.asDouble() <= 9.2e18)
        return static_cast<int64_t>(v.asDouble());
    return 0;
}

} // namespace

SaveData::SaveData()
{
    setWin(0);
    setLose(0);
    setQuestIndex(0);
    setClearQuestIndex(-1);
    setHoleInCnt(0);
    setSpinHoleInCnt(0);
    setAngleHoleInCnt(0);
    setMoveItemCnt(NEW_MOVE_ITEMS);
    setHeartCnt(NEW_HEARTS);
    setChargeTime(0);
}

std::string SaveData::toJsonStr() const
{
    const Field fields[] = {
        {"win", getWin()},
        {"lose", getLose()},
        {"stageidx", getQuestIndex()},
        {"clrIndex", getClearQuestIndex()},
        {"holeincnt", getHoleInCnt()},
        {"spinholeincnt", getSpinHoleInCnt()},
        {"angleholeincnt", getAngleHoleInCnt()},
        {"moveitemcnt", getMoveItemCnt()},
        {"heartcnt", getHeartCnt()},
        {"chargetime", getChargeTime()},
    };
    return styledObject(fields, sizeof fields / sizeof fields[0]);
}

bool SaveData::setfromJsonString(const std::string& text)
{
    Json::Value root;
    if (!engine::JsonText::parseObject(text, root))
        return false;
    setWin(readInt(root, "win"));
    setLose(readInt(root, "lose"));
    setQuestIndex(readInt(root, "stageidx"));
    setClearQuestIndex(readInt(root, "clrIndex"));
    setHoleInCnt(readInt(root, "holeincnt"));
    setSpinHoleInCnt(readInt(root, "spinholeincnt"));
    setAngleHoleInCnt(readInt(root, "angleholeincnt"));
    setMoveItemCnt(readInt(root, "moveitemcnt"));
    setHeartCnt(readInt(root, "heartcnt"));
    setChargeTime(readInt64(root, "chargetime"));
    return true;
}

void SaveData::setData(const SaveData* other)
{
    if (other == nullptr || other == this)
        return;
    setWin(other->getWin());
    setLose(other->getLose());
    setQuestIndex(other->getQuestIndex());
    setClearQuestIndex(other->getClearQuestIndex());
    setHoleInCnt(other->getHoleInCnt());
    setSpinHoleInCnt(other->getSpinHoleInCnt());
    setAngleHoleInCnt(other->getAngleHoleInCnt());
    setMoveItemCnt(other->getMoveItemCnt());
    setHeartCnt(other->getHeartCnt());
    setChargeTime(other->getChargeTime());
}

int64_t SaveData::periodMs()
{
    int seconds = VarList::getInstance()->getChargeTime();
    // A period of zero would divide by zero below.
    if (seconds <= 0)
        seconds = VarList::DEFAULT_CHARGE_TIME_S;
    // Widened before the multiplication, which in int would overflow above 2147483 seconds.
    return int64_t(seconds) * 1000;
}

int64_t SaveData::now()
{
    return ServiceHooks::get().appTimeMs();
}

void SaveData::save() const
{
    SaveDataFile::save(*this);
}

int64_t SaveData::restartStalledCharge()
{
    // Below ten hearts one is always on its way; a record that says otherwise
    // (an edited or damaged file) would lock quest mode for good.
    if (getHeartCnt() >= HEART_FULL)
        return 0;
    const int64_t p = periodMs();
    setChargeTime(now() + p);
    save();
    return p;
}

int64_t SaveData::checkChargeTime()
{
    const int64_t chargeTime = getChargeTime();
    if (chargeTime == 0)
        return restartStalledCharge();
    const int64_t t = now();
    if (t < chargeTime)
        return chargeTime - t;
    return checkHeartCharge();
}

int64_t SaveData::checkHeartCharge()
{
    const int64_t chargeTime = getChargeTime();
    if (chargeTime == 0)
        return restartStalledCharge();
    const int hearts = getHeartCnt();
    // The count may have been raised by a setter since the charge began; the pending charge is
    // then cancelled and adds nothing.
    if (hearts >= HEART_FULL) {
        setChargeTime(0);
        save();
        return 0;
    }
    const int64_t t = now();
    const int64_t p = periodMs();
    int64_t d = 0;
    // A charge time read from a damaged file may lie absurdly far back.
    if (__builtin_sub_overflow(t, chargeTime, &d))
        d = chargeTime < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    // A negative difference means the deadline is still ahead, and its size is the wait. The
    // lowest int64_t has no positive counterpart, so it maps to the maximum.
    if (d < 0)
        return d == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -d;

    // One heart arrives at the deadline and one more per full period after it. With a period of
    // 600000, a deadline of 1000000 and now at 2300000, d is 1300000, n is 3 and r is 100000. Four
    // hearts become seven, and the next deadline is 2800000, three periods after the old one, so
    // partial progress is kept.
    int64_t n = d / p + 1;
    const int64_t r = d % p;
    if (hearts + n >= HEART_FULL) {
        // In 64 bits: a damaged record may hold any count, INT_MIN too.
        n = int64_t(HEART_FULL) - hearts;
        // Reaching ten ends the recharge: with 8 hearts and n of 3, only 2 are added and the
        // surplus is dropped.
        setChargeTime(0);
    } else {
        setChargeTime(t + p - r);
    }
    setHeartCnt(static_cast<int>(hearts + n));
    save();
    return r;
}

bool SaveData::useHeart()
{
    const int hearts = getHeartCnt();
    if (hearts <= 0)
        return false;
    setHeartCnt(hearts - 1);
    const int64_t next = now() + periodMs();
    const int64_t chargeTime = getChargeTime();
    // A charge already running normally keeps its deadline, so spending another heart does not
    // delay the next arrival.
    if (chargeTime == 0) {
        // Going from 11 to 10 starts no recharge; going from 10 to 9 does.
        if (hearts - 1 > HEART_FULL - 1) {
            save();
            return true;
        }
        setChargeTime(next);
    } else if (next <= chargeTime) {
        // The running charge lies a period or more ahead: restart it from now.
        setChargeTime(next);
    }
    save();
    return true;
}
