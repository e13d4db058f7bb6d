// The SEED block cipher (128-bit block and key, 16 rounds). Pure functions,
// safe on any thread.
#pragma once

#include <cstdint>

inline constexpr int SEED_BLOCK_SIZE = 16;
inline constexpr int SEED_ROUND_KEY_WORDS = 32;

// Derives the 32 round-key words from a 16-byte key.
void SeedRoundKey(uint32_t roundKeys[SEED_ROUND_KEY_WORDS], const unsigned char key[SEED_BLOCK_SIZE]);
// Enciphers one 16-byte block in place.
void SeedEncrypt(unsigned char block[SEED_BLOCK_SIZE], const uint32_t roundKeys[SEED_ROUND_KEY_WORDS]);
// Deciphers one 16-byte block in place.
void SeedDecrypt(unsigned char block[SEED_BLOCK_SIZE], const uint32_t roundKeys[SEED_ROUND_KEY_WORDS]);
