/*
 * Turns lists of shots into text and back; reading checks each shot and hands the list over only
 * once all of them have passed.
 */
#include "quest/QuestShot.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "quest/QuestFile.h"

std::string QuestShot::formatList(const std::vector<QuestShot>& shots)
{
    std::string out;
    char buf[160];
    for (size_t i = 0; i < shots.size(); ++i) {
        const QuestShot& s = shots[i];
        // Nine significant digits are enough to tell any two floats apart, hence %.9g.
        std::snprintf(buf, sizeof buf, "%s%.9g %.9g %d %.9g %.9g", i == 0 ? "" : "; ", double(s.dirX), double(s.dirY),
                      s.power, double(s.spinX), double(s.spinY));
        out += buf;
    }
    return out;
}

bool QuestShot::parseList(const std::string& text, std::vector<QuestShot>& out)
{
    std::vector<QuestShot> shots;
    // Empty text gives no pieces and so an empty list, but an empty piece between two separators
    // fails below.
    for (const std::string& piece : QuestFile::split(text, ';')) {
        std::istringstream in(piece);
        in.imbue(std::locale::classic());
        QuestShot s;
        if (!(in >> s.dirX >> s.dirY >> s.power >> s.spinX >> s.spinY))
            return false;
        std::string rest;
        if (in >> rest)
            return false;
        if (!std::isfinite(s.dirX) || !std::isfinite(s.dirY) || !std::isfinite(s.spinX) || !std::isfinite(s.spinY) ||
            s.power < 1 || s.power > 100)
            return false;
        shots.push_back(s);
    }
    out = std::move(shots);
    return true;
}
