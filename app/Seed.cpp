#include "app/Seed.h"

#include <array>

namespace {

// The two S-boxes are affine maps of powers in GF(2^8) modulo
// x^8 + x^6 + x^5 + x + 1: S1(x) = A1 * x^247 + 0xA9, S2(x) = A2 * x^251 + 0x38.
// Each matrix is given by the images of the eight unit bytes (bit 0 first).
constexpr uint8_t A1_COLUMNS[8] = {0x2C, 0xD0, 0x69, 0xC2, 0x41, 0x44, 0x58, 0xE2};
constexpr uint8_t A2_COLUMNS[8] = {0xD0, 0x2A, 0xE1, 0x2C, 0x21, 0x30, 0xA2, 0x6C};

constexpr uint8_t gfMul(uint8_t a, uint8_t b)
{
    unsigned x = a;
    unsigned r = 0;
    while (b != 0) {
        if (b & 1)
            r ^= x;
        b >>= 1;
        x <<= 1;
        if (x & 0x100)
            x ^= 0x163;
    }
    return static_cast<uint8_t>(r);
}

// Square and multiply: a few dozen products, well inside every compiler's
// compile-time step limit (a plain loop of 247 products is not, for clang).
constexpr uint8_t gfPow(uint8_t x, int e)
{
    uint8_t r = 1;
    for (; e > 0; e >>= 1) {
        if (e & 1)
            r = gfMul(r, x);
        x = gfMul(x, x);
    }
    return r;
}

constexpr uint8_t affine(const uint8_t (&columns)[8], uint8_t v, uint8_t c)
{
    uint8_t r = c;
    for (int bit = 0; bit < 8; ++bit) {
        if (v >> bit & 1)
            r ^= columns[bit];
    }
    return r;
}

constexpr std::array<uint8_t, 256> makeSBox(const uint8_t (&columns)[8], int power, uint8_t c)
{
    std::array<uint8_t, 256> box{};
    for (int x = 0; x < 256; ++x)
        box[x] = affine(columns, x == 0 ? 0 : gfPow(static_cast<uint8_t>(x), power), c);
    return box;
}

constexpr std::array<uint8_t, 256> S1 = makeSBox(A1_COLUMNS, 247, 0xA9);
constexpr std::array<uint8_t, 256> S2 = makeSBox(A2_COLUMNS, 251, 0x38);

static_assert(S1[1] == 0x85 && S1[2] == 0xD6 && S1[3] == 0xD3, "S1 table");
static_assert(S2[1] == 0xE8 && S2[2] == 0x2D && S2[3] == 0xA6, "S2 table");

constexpr uint32_t M0 = 0xFC;
constexpr uint32_t M1 = 0xF3;
constexpr uint32_t M2 = 0xCF;
constexpr uint32_t M3 = 0x3F;

// The G function folds the byte masks into four lookup tables, one per input byte.
constexpr std::array<uint32_t, 256> makeSS(const std::array<uint8_t, 256>& box, uint32_t b3, uint32_t b2, uint32_t b1,
                                           uint32_t b0)
{
    std::array<uint32_t, 256> ss{};
    for (int x = 0; x < 256; ++x) {
        uint32_t y = box[x];
        ss[x] = (y & b3) << 24 | (y & b2) << 16 | (y & b1) << 8 | (y & b0);
    }
    return ss;
}

constexpr std::array<uint32_t, 256> SS0 = makeSS(S1, M3, M2, M1, M0);
constexpr std::array<uint32_t, 256> SS1 = makeSS(S2, M0, M3, M2, M1);
constexpr std::array<uint32_t, 256> SS2 = makeSS(S1, M1, M0, M3, M2);
constexpr std::array<uint32_t, 256> SS3 = makeSS(S2, M2, M1, M0, M3);

static_assert(SS0[0] == 0x2989A1A8 && SS0[1] == 0x05858184, "SS0 table");
static_assert(SS1[0] == 0x38380830, "SS1 table");

constexpr uint32_t G(uint32_t x)
{
    return SS3[x >> 24] ^ SS2[(x >> 16) & 0xFF] ^ SS1[(x >> 8) & 0xFF] ^ SS0[x & 0xFF];
}

// Key constants: the golden-ratio word rotated left by the round number.
constexpr uint32_t KC(int i)
{
    constexpr uint32_t GOLDEN = 0x9E3779B9u;
    return i == 0 ? GOLDEN : (GOLDEN << i | GOLDEN >> (32 - i));
}

uint32_t loadBE(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void storeBE(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// One round: (l0, l1) ^= F(r0, r1) under the two round-key words k.
void round(uint32_t& l0, uint32_t& l1, uint32_t r0, uint32_t r1, const uint32_t* k)
{
    uint32_t t0 = r0 ^ k[0];
    uint32_t t1 = r1 ^ k[1];
    t1 = G(t1 ^ t0);
    t0 = G(t0 + t1);
    t1 = G(t1 + t0);
    t0 += t1;
    l0 ^= t0;
    l1 ^= t1;
}

void crypt(unsigned char block[SEED_BLOCK_SIZE], const uint32_t* roundKeys, bool decrypt)
{
    uint32_t l0 = loadBE(block);
    uint32_t l1 = loadBE(block + 4);
    uint32_t r0 = loadBE(block + 8);
    uint32_t r1 = loadBE(block + 12);
    for (int i = 0; i < 16; i += 2) {
        const uint32_t* k1 = roundKeys + 2 * (decrypt ? 15 - i : i);
        const uint32_t* k2 = roundKeys + 2 * (decrypt ? 14 - i : i + 1);
        round(l0, l1, r0, r1, k1);
        round(r0, r1, l0, l1, k2);
    }
    // The last round is not followed by a swap.
    storeBE(block, r0);
    storeBE(block + 4, r1);
    storeBE(block + 8, l0);
    storeBE(block + 12, l1);
}

} // namespace

void SeedRoundKey(uint32_t roundKeys[SEED_ROUND_KEY_WORDS], const unsigned char key[SEED_BLOCK_SIZE])
{
    uint32_t a = loadBE(key);
    uint32_t b = loadBE(key + 4);
    uint32_t c = loadBE(key + 8);
    uint32_t d = loadBE(key + 12);
    for (int i = 0; i < 16; ++i) {
        roundKeys[2 * i] = G(a + c - KC(i));
        roundKeys[2 * i + 1] = G(b - d + KC(i));
        if (i % 2 == 0) {
            // (a, b) as one 64-bit word, rotated right by 8.
            uint32_t t = a;
            a = a >> 8 | b << 24;
            b = b >> 8 | t << 24;
        } else {
            // (c, d) rotated left by 8.
            uint32_t t = c;
            c = c << 8 | d >> 24;
            d = d << 8 | t >> 24;
        }
    }
}

void SeedEncrypt(unsigned char block[SEED_BLOCK_SIZE], const uint32_t roundKeys[SEED_ROUND_KEY_WORDS])
{
    crypt(block, roundKeys, false);
}

void SeedDecrypt(unsigned char block[SEED_BLOCK_SIZE], const uint32_t roundKeys[SEED_ROUND_KEY_WORDS])
{
    crypt(block, roundKeys, true);
}
