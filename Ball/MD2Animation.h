// One frame range of an MD2 model's animation table, first and last frame.
#pragma once

#include <cstdint>

struct MD2Animation
{
    int32_t startFrame = 0;
    int32_t endFrame = 0;
};
