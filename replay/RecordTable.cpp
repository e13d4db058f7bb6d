/*
 * Converts between the engine's float metres and a record's double px, and takes a snapshot of a
 * table in those px.
 */
#include "replay/RecordTable.h"

#include "physics/GameEngine.h"

double recordPx(float metres)
{
    return double(metres) * double(GameEngine::PX_PER_METRE);
}

float recordMetres(double px)
{
    // Divides in double, so rounding to float happens once, at the end.
    return float(px / double(GameEngine::PX_PER_METRE));
}

RecordTable recordTableOf(const GameEngine& table)
{
    RecordTable t;
    for (int i = 0; i < GameEngine::BALL_COUNT; ++i) {
        t[size_t(i)].x = recordPx(table.getBallPosX(i));
        t[size_t(i)].y = recordPx(table.getBallPosY(i));
        const BallData* data = table.getBallData(i);
        t[size_t(i)].onTable = data != nullptr && data->onTable;
    }
    return t;
}
