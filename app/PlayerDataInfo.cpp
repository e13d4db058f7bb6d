/*
 * Creates and fills player records; setUserInfo copies only the identity strings, so the country
 * and the win and loss counts keep their earlier values.
 */
#include "app/PlayerDataInfo.h"

PlayerDataInfo* PlayerDataInfo::create()
{
    PlayerDataInfo* info = new PlayerDataInfo();
    info->autorelease();
    return info;
}

void PlayerDataInfo::reset()
{
    realName.clear();
    name.clear();
    playerId.clear();
    country.clear();
    winCount = 0;
    loseCount = 0;
}

void PlayerDataInfo::setUserInfo(const PlayerDataInfo* other)
{
    if (!other)
        return;
    realName = other->realName;
    name = other->name;
    playerId = other->playerId;
}
