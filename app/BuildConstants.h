// Build constants of the application services, kept in one place.
#pragma once

#include <cstdint>

namespace build {

// One-byte XOR mask of the save file and of the download list. Files written
// with one mask cannot be read with another.
inline constexpr unsigned char FILE_XOR_MASK = 0x5A;

// Mixed into the second word of the random generator by utils::srand; non-zero.
inline constexpr uint32_t RANDOM_MIX = 0x6C078965u;

// This build's version number, compared with the versions the door server names.
inline constexpr int32_t APP_VERSION = 36;

} // namespace build
