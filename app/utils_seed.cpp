/*
 * Runs SEED over 16-byte blocks in CBC mode: encryption XORs a block with the previous cipher
 * block before enciphering it, decryption XORs after deciphering. Both expand the key once and
 * start the chain from the IV. Padding is added while the last block is built and checked after
 * all blocks are deciphered.
 */
#include "app/Seed.h"
#include "app/utils.h"

#include <cstring>

namespace {

void xorBlock(unsigned char* dst, const unsigned char* src)
{
    for (int i = 0; i < SEED_BLOCK_SIZE; ++i)
        dst[i] ^= src[i];
}

} // namespace

namespace utils {

int SEED_CBC_PKCS5_ENCRYPT(const char* key16, const char* iv16, const char* in, int len, char* out)
{
    if (key16 == nullptr || iv16 == nullptr || out == nullptr || len < 0 || len > SEED_ENCRYPT_MAX_INPUT ||
        (in == nullptr && len > 0))
        return -1;
    uint32_t roundKeys[SEED_ROUND_KEY_WORDS];
    SeedRoundKey(roundKeys, reinterpret_cast<const unsigned char*>(key16));

    // One block more than the whole ones in the input, so padding is present even when len is a
    // multiple of 16: len 20 gives 2 blocks and pad 12, len 32 gives 3 blocks and pad 16.
    const int blocks = len / SEED_BLOCK_SIZE + 1;
    const int pad = SEED_BLOCK_SIZE - len % SEED_BLOCK_SIZE;
    unsigned char chain[SEED_BLOCK_SIZE];
    std::memcpy(chain, iv16, SEED_BLOCK_SIZE);
    // Block by block, reading each one before its output is written, so in and
    // out may be the same buffer.
    for (int b = 0; b < blocks; ++b) {
        unsigned char block[SEED_BLOCK_SIZE];
        const int offset = b * SEED_BLOCK_SIZE;
        const int have = len - offset < SEED_BLOCK_SIZE ? len - offset : SEED_BLOCK_SIZE;
        if (have > 0)
            std::memcpy(block, in + offset, static_cast<size_t>(have));
        // Fills what the input leaves free, which is the whole block when have is 0.
        for (int i = have > 0 ? have : 0; i < SEED_BLOCK_SIZE; ++i)
            block[i] = static_cast<unsigned char>(pad);
        xorBlock(block, chain);
        SeedEncrypt(block, roundKeys);
        std::memcpy(out + offset, block, SEED_BLOCK_SIZE);
        std::memcpy(chain, block, SEED_BLOCK_SIZE);
    }
    return blocks * SEED_BLOCK_SIZE;
}

int SEED_CBC_PKCS5_DECRYPT(const char* key16, const char* iv16, const char* in, int len, char* out)
{
    if (key16 == nullptr || iv16 == nullptr || in == nullptr || out == nullptr)
        return -1;
    // A valid message is whole blocks, at least one, within the limit.
    if (len <= 0 || len % SEED_BLOCK_SIZE != 0 || len > SEED_DECRYPT_MAX_INPUT)
        return -1;
    uint32_t roundKeys[SEED_ROUND_KEY_WORDS];
    SeedRoundKey(roundKeys, reinterpret_cast<const unsigned char*>(key16));

    unsigned char chain[SEED_BLOCK_SIZE];
    std::memcpy(chain, iv16, SEED_BLOCK_SIZE);
    for (int offset = 0; offset < len; offset += SEED_BLOCK_SIZE) {
        unsigned char cipher[SEED_BLOCK_SIZE];
        // Kept apart because the next block is chained to this cipher text, and writing to out
        // overwrites it when in and out are the same buffer.
        std::memcpy(cipher, in + offset, SEED_BLOCK_SIZE);
        unsigned char block[SEED_BLOCK_SIZE];
        std::memcpy(block, cipher, SEED_BLOCK_SIZE);
        SeedDecrypt(block, roundKeys);
        xorBlock(block, chain);
        std::memcpy(out + offset, block, SEED_BLOCK_SIZE);
        std::memcpy(chain, cipher, SEED_BLOCK_SIZE);
    }

    const auto* plain = reinterpret_cast<const unsigned char*>(out);
    const int pad = plain[len - 1];
    bool valid = pad >= 1 && pad <= SEED_BLOCK_SIZE;
    // len is at least 16 and pad at most 16 here, so the index stays inside the message.
    for (int i = 1; valid && i <= pad; ++i)
        valid = plain[len - i] == pad;
    if (!valid) {
        std::memset(out, 0, static_cast<size_t>(len));
        return -1;
    }
    return len - pad;
}

} // namespace utils
