#pragma once

#include "engine/Ref.h"

#include <cstdint>
#include <string>

// A player's public record: names, game-service id, country and online
// results. Reference counted; create() hands out an autoreleased record that
// its owner retains. Main thread only.
class PlayerDataInfo : public engine::Ref
{
public:
    static PlayerDataInfo* create();

    // All strings empty, all numbers 0.
    void reset();
    // Copies realName, name and playerId from other (nothing for null).
    void setUserInfo(const PlayerDataInfo* other);

    std::string realName; // display name from the game service
    std::string name;
    std::string playerId;  // the game service's player id
    std::string country;   // country code
    int32_t winCount = 0;  // online wins
    int32_t loseCount = 0; // online losses

private:
    PlayerDataInfo() = default;
};
