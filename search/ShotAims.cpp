/*
 * Turns a table layout into priced aim lines by geometry alone, without striking a ball.
 * ghostBall() finds where the cue ball must be at contact, ghostAim() prices a line from it, and
 * mirrored() sends banks down the same path by reflecting the pocket in a cushion. aims() gathers
 * the lines and sorts them by cost, while pottable() applies a similar ghost-ball test to count
 * targets. Ball 0 is the cue ball throughout, and nothing is kept between calls.
 */
#include "search/ShotAims.h"

#include <algorithm>
#include <cmath>

namespace ShotAims {
namespace {
constexpr float MIN_CUT = 0.2f; // cosine; thinner cuts are left out
constexpr float BANK_COST = 1.5f;

// The ghost-ball aim that sends `target` from (bx, by) towards (px, py);
// false when the cut is too thin or the points coincide.
bool ghostAim(const Layout& t, int target, float px, float py, AimLine& out, float& toPocket)
{
    const float cx = t.x[0], cy = t.y[0];
    const float bx = t.x[size_t(target)], by = t.y[size_t(target)];
    float ux = 0.0f, uy = 0.0f, gx = 0.0f, gy = 0.0f;
    if (!ghostBall(bx, by, px, py, ux, uy, gx, gy, toPocket))
        return false;
    float dx = gx - cx, dy = gy - cy;
    const float toGhost = std::sqrt(dx * dx + dy * dy);
    if (toGhost < 1.0f)
        return false;
    dx /= toGhost;
    dy /= toGhost;
    // Cosine between the cue ball's run and the target's: 1 is a full hit, 0 a right angle. It is
    // negative when the target would have to come back towards the cue ball, so the MIN_CUT test
    // drops those too.
    const float cut = dx * ux + dy * uy;
    if (cut < MIN_CUT)
        return false;
    out.angle = std::atan2(dy, dx);
    // A full hit with 200 px to the ghost ball and 200 px on to the pocket costs 0.5; the same
    // distances with a cut of 0.5 cost 2.5.
    out.cost = (1.0f - cut) * 4.0f + (toGhost + toPocket) / 800.0f;
    out.target = target;
    out.cut = cut;
    // Counts the cue ball's leg; aims() adds the target's leg for a direct pot.
    out.blockers = blockersOnPath(t, cx, cy, gx, gy, 0, target);
    return true;
}

// The pocket mirrored in cushion `rail` (0 left, 1 right, 2 bottom, 3 top) for
// a bank of the target; false when the bank would not reach the pocket.
bool mirrored(const Layout& t, int target, int pocket, int rail, float& mx, float& my)
{
    const float px = POCKETS[pocket][0], py = POCKETS[pocket][1];
    const float bx = t.x[size_t(target)], by = t.y[size_t(target)];
    const float lines[4] = {RAIL_LEFT, RAIL_RIGHT, RAIL_BOTTOM, RAIL_TOP};
    const float line = lines[rail];
    const bool vertical = rail < 2;
    const float pocketGap = std::fabs((vertical ? px : py) - line);
    if (pocketGap < 60.0f)
        return false; // the pocket sits on that cushion
    // Aiming at the reflection gives the path off the cushion: in the left rail at 62.875, a
    // pocket at x 361.75 moves to x -236.
    mx = vertical ? 2.0f * line - px : px;
    my = vertical ? py : 2.0f * line - py;
    // Where the target meets the cushion.
    const float ballGap = std::fabs((vertical ? bx : by) - line);
    // Similar triangles: with the ball 100 px and the pocket 300 px from the cushion, the hit lies
    // a quarter of the way from ball to pocket along the rail.
    const float s = ballGap / (ballGap + pocketGap);
    const float hit = vertical ? by + (py - by) * s : bx + (px - bx) * s;
    // The hit must fall on cushion clear of the pockets; the gap from 330 to 397 leaves out the
    // middle pocket at y 363.25.
    if (vertical)
        return (hit > 95.0f && hit < 330.0f) || (hit > 397.0f && hit < 635.0f);
    return hit > 95.0f && hit < 318.0f;
}
} // namespace

bool ghostBall(float bx, float by, float px, float py, float& ux, float& uy, float& gx, float& gy, float& distance)
{
    ux = px - bx;
    uy = py - by;
    distance = std::sqrt(ux * ux + uy * uy);
    // Too short a line gives no usable direction and would divide by almost zero; gx and gy keep
    // the caller's values here.
    if (distance < 1.0f)
        return false;
    ux /= distance;
    uy /= distance;
    // One ball diameter behind the target: a ball at (200, 200) sent to (200, 500) gives a ghost
    // ball at (200, 170.75).
    gx = bx - ux * 2.0f * BALL;
    gy = by - uy * 2.0f * BALL;
    return true;
}

int blockersOnPath(const Layout& t, float x1, float y1, float x2, float y2, int a, int b)
{
    const float dx = x2 - x1, dy = y2 - y1;
    const float len2 = dx * dx + dy * dy;
    int n = 0;
    for (int i = 0; i < 16; ++i) {
        if (i == a || i == b || !t.onTable[size_t(i)])
            continue;
        const float qx = t.x[size_t(i)] - x1, qy = t.y[size_t(i)] - y1;
        // Clamping makes a ball beyond either end count by its distance to that end; a path of no
        // length is measured from its start.
        const float s = len2 > 0.0f ? std::clamp((qx * dx + qy * dy) / len2, 0.0f, 1.0f) : 0.0f;
        const float ex = qx - s * dx, ey = qy - s * dy;
        if (ex * ex + ey * ey < 4.0f * BALL * BALL)
            ++n;
    }
    return n;
}

std::vector<AimLine> aims(const Layout& t, bool banks)
{
    std::vector<AimLine> out;
    const float cx = t.x[0], cy = t.y[0];
    for (int b : t.targets) {
        const float bx = t.x[size_t(b)], by = t.y[size_t(b)];
        for (int p = 0; p < 6; ++p) {
            if (!t.open[size_t(p)])
                continue;
            AimLine line;
            float toPocket = 0.0f;
            if (!ghostAim(t, b, POCKETS[p][0], POCKETS[p][1], line, toPocket))
                continue;
            line.pocket = p;
            line.kind = AIM_POT;
            // Adds to the count ghostAim() made for the cue ball's leg. The cue ball is left out
            // because it is at the contact point by then.
            line.blockers += blockersOnPath(t, bx, by, POCKETS[p][0], POCKETS[p][1], b, 0);
            out.push_back(line);
        }
        if (banks) {
            for (int p = 0; p < 6; ++p) {
                if (!t.open[size_t(p)])
                    continue;
                for (int rail = 0; rail < 4; ++rail) {
                    float mx = 0.0f, my = 0.0f;
                    AimLine line;
                    float toPocket = 0.0f;
                    if (!mirrored(t, b, p, rail, mx, my) || !ghostAim(t, b, mx, my, line, toPocket))
                        continue;
                    line.pocket = p;
                    line.kind = AIM_BANK;
                    line.cost += BANK_COST;
                    out.push_back(line);
                }
            }
        }
        // Straight at the ball: kicks, plants and whatever the jaws allow.
        AimLine straight;
        straight.angle = std::atan2(by - cy, bx - cx);
        straight.cost = 3.0f;
        straight.target = b;
        straight.blockers = blockersOnPath(t, cx, cy, bx, by, 0, b);
        out.push_back(straight);
    }
    std::sort(out.begin(), out.end(), [](const AimLine& a, const AimLine& b) { return a.cost < b.cost; });
    return out;
}

int pottable(const Layout& t, float cx, float cy, float minCut)
{
    int n = 0;
    for (int b : t.targets) {
        if (!t.onTable[size_t(b)])
            continue;
        const float bx = t.x[size_t(b)], by = t.y[size_t(b)];
        for (int p = 0; p < 6; ++p) {
            if (!t.open[size_t(p)])
                continue;
            const float px = POCKETS[p][0], py = POCKETS[p][1];
            float ux = 0.0f, uy = 0.0f, gx = 0.0f, gy = 0.0f, toPocket = 0.0f;
            if (!ghostBall(bx, by, px, py, ux, uy, gx, gy, toPocket))
                continue;
            float dx = gx - cx, dy = gy - cy;
            const float toGhost = std::sqrt(dx * dx + dy * dy);
            if (toGhost < 1.0f)
                continue;
            if ((dx * ux + dy * uy) / toGhost < minCut)
                continue;
            // Both checks skip ball 0, so (cx, cy) may differ from the cue ball's place in the
            // layout. One open pocket is enough, hence the break: balls are counted, not pockets.
            if (blockersOnPath(t, cx, cy, gx, gy, 0, b) == 0 && blockersOnPath(t, bx, by, px, py, b, 0) == 0) {
                ++n;
                break;
            }
        }
    }
    return n;
}

QuestShot shotAt(float angle, int power, float spinX, float spinY)
{
    QuestShot s;
    s.dirX = std::cos(angle);
    s.dirY = std::sin(angle);
    s.power = power;
    s.spinX = spinX;
    s.spinY = spinY;
    return s;
}

std::array<QuestShot, 4> nearMisses(const QuestShot& shot, float aim, int power)
{
    const float c = std::cos(aim), s = std::sin(aim);
    std::array<QuestShot, 4> near = {shot, shot, shot, shot};
    // The order is fixed: aim turned one way, then the other, then harder, then softer. At power
    // 100 the harder one equals the shot itself.
    near[0].dirX = shot.dirX * c - shot.dirY * s;
    near[0].dirY = shot.dirX * s + shot.dirY * c;
    near[1].dirX = shot.dirX * c + shot.dirY * s;
    near[1].dirY = -shot.dirX * s + shot.dirY * c;
    near[2].power = std::min(100, shot.power + power);
    near[3].power = std::max(1, shot.power - power);
    return near;
}
} // namespace ShotAims
