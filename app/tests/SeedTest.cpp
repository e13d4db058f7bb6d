/*
 * Checks the SEED block functions against fixed vectors, and the CBC functions of utils against
 * OpenSSL, at their size limits and on malformed input. The local encrypt and decrypt helpers size
 * the output buffers and pass on the returned length, which is -1 on refusal. Where a test needs
 * ciphertext that the encrypt function would not produce, it chains the blocks itself with the
 * round keys and SeedEncrypt.
 */
#include "app/Seed.h"
#include "app/utils.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Turns each pair of digits into one byte, so 5E gives 94 and 32 digits give a 16-byte block. An
// odd last digit is dropped, and std::stoi throws on a pair that does not start with a hex digit.
std::vector<unsigned char> hex(const std::string& text)
{
    std::vector<unsigned char> out;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

// Keeps the low byte of each draw. The caller's generator moves on, so successive calls give
// different keys, IVs and texts, and its fixed seed makes a failure repeatable.
std::string randomBytes(std::mt19937& random, size_t n)
{
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(random());
    return s;
}

// SEED-CBC with PKCS#5 padding as OpenSSL's legacy provider computes it.
class OpenSslSeed
{
public:
    OpenSslSeed()
    {
        m_legacy = OSSL_PROVIDER_load(nullptr, "legacy");
        // Loading a provider explicitly turns off OpenSSL's automatic loading of the default one,
        // so it has to be loaded by name as well.
        m_default = OSSL_PROVIDER_load(nullptr, "default");
        // The fetch gives null when no loaded provider offers the cipher, which is what
        // available() reports.
        m_cipher = EVP_CIPHER_fetch(nullptr, "SEED-CBC", nullptr);
    }
    ~OpenSslSeed()
    {
        // The cipher comes from a provider, so it is released before the providers are unloaded.
        EVP_CIPHER_free(m_cipher);
        if (m_default != nullptr)
            OSSL_PROVIDER_unload(m_default);
        if (m_legacy != nullptr)
            OSSL_PROVIDER_unload(m_legacy);
    }
    bool available() const { return m_cipher != nullptr; }

    std::string encrypt(const std::string& key, const std::string& iv, const std::string& plain) const
    {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        std::string out(plain.size() + 32, '\0');
        int n = 0;
        int tail = 0;
        // The && chain stops at the first step that fails. The final call writes the padded last
        // block behind the n bytes already produced, so the total is n + tail.
        bool ok = EVP_EncryptInit_ex2(ctx, m_cipher, reinterpret_cast<const unsigned char*>(key.data()),
                                      reinterpret_cast<const unsigned char*>(iv.data()), nullptr) == 1 &&
                  EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                                    reinterpret_cast<const unsigned char*>(plain.data()), int(plain.size())) == 1 &&
                  EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &tail) == 1;
        EVP_CIPHER_CTX_free(ctx);
        // A failure gives an empty string, which cannot pass for a result: even empty text
        // encrypts to one block of 16 bytes.
        out.resize(ok ? size_t(n + tail) : 0);
        return out;
    }

private:
    OSSL_PROVIDER* m_legacy = nullptr;
    OSSL_PROVIDER* m_default = nullptr;
    EVP_CIPHER* m_cipher = nullptr;
};

int encrypt(const std::string& key, const std::string& iv, const std::string& in, std::string& out)
{
    // Padding adds between 1 and 16 bytes, so 23 bytes become 32 and 16 also become 32. A buffer
    // of the input's size would be too short.
    out.assign(in.size() + 16, '\0');
    int n = utils::SEED_CBC_PKCS5_ENCRYPT(key.data(), iv.data(), in.data(), int(in.size()), out.data());
    out.resize(n < 0 ? 0 : size_t(n));
    return n;
}

int decrypt(const std::string& key, const std::string& iv, const std::string& in, std::string& out)
{
    // The output keeps its full size and its filler, so after a refusal a test can search all of
    // it for plaintext. After a success only the first n bytes count.
    out.assign(in.size() + 16, 'x');
    int n = utils::SEED_CBC_PKCS5_DECRYPT(key.data(), iv.data(), in.data(), int(in.size()), out.data());
    return n;
}

} // namespace

TEST(Seed, PublishedTestVectors)
{
    struct Case
    {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        {"00000000000000000000000000000000", "000102030405060708090A0B0C0D0E0F", "5EBAC6E0054E166819AFF1CC6D346CDB"},
        {"000102030405060708090A0B0C0D0E0F", "00000000000000000000000000000000", "C11F22F20140505084483597E4370F43"},
        {"4706480851E61BE85D74BFB3FD956185", "83A2F8A288641FB9A4E9A5CC2F131C7D", "EE54D13EBCAE706D226BC3142CD40D4A"},
        {"28DBC3BC49FFD87DCFA509B11D422BE7", "B41E6BE2EBA84A148E2EED84593C5EC7", "9B9B7BFCD1813CB95D0B3618F40F5122"},
    };
    // Both directions work in place on the same block and share one key schedule, so the second
    // check also proves that encrypting left the round keys usable.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        uint32_t roundKeys[SEED_ROUND_KEY_WORDS];
        SeedRoundKey(roundKeys, hex(c.key).data());
        std::vector<unsigned char> block = hex(c.plain);
        SeedEncrypt(block.data(), roundKeys);
        EXPECT_EQ(block, hex(c.cipher));
        SeedDecrypt(block.data(), roundKeys);
        EXPECT_EQ(block, hex(c.plain));
    }
}

TEST(Seed, CbcMatchesOpenSsl)
{
    OpenSslSeed reference;
    ASSERT_TRUE(reference.available()) << "OpenSSL's legacy provider offers no SEED-CBC";
    std::mt19937 random(2024);
    std::vector<size_t> lengths;
    // Runs through each remainder modulo 16 several times, including the whole blocks, where a
    // full block of padding is added.
    for (size_t n = 0; n <= 64; ++n)
        lengths.push_back(n);
    lengths.insert(lengths.end(), {1000, 4095, 4096, 4097, size_t(utils::SEED_ENCRYPT_MAX_INPUT)});
    for (size_t n : lengths) {
        SCOPED_TRACE(n);
        const std::string key = randomBytes(random, 16);
        const std::string iv = randomBytes(random, 16);
        const std::string plain = randomBytes(random, n);
        std::string ours;
        // A length of 0 or 15 gives 16 bytes, and 16 gives 32.
        ASSERT_EQ(encrypt(key, iv, plain, ours), int((n / 16 + 1) * 16));
        ASSERT_EQ(ours, reference.encrypt(key, iv, plain));
        std::string back;
        ASSERT_EQ(decrypt(key, iv, ours, back), int(n));
        ASSERT_EQ(back.substr(0, n), plain);
    }
}

TEST(Seed, EncryptsInPlace)
{
    const std::string key(16, 'k');
    const std::string iv(16, '\0');
    std::string buffer = "a text of 23 characters";
    std::string separate;
    encrypt(key, iv, buffer, separate);
    // Makes room for the padding before the pointers are taken, since growing the string may move
    // its bytes. The length passed stays 23, so the added zeros are not encrypted as text.
    buffer.resize(32);
    ASSERT_EQ(utils::SEED_CBC_PKCS5_ENCRYPT(key.data(), iv.data(), buffer.data(), 23, buffer.data()), 32);
    EXPECT_EQ(buffer, separate);
}

TEST(Seed, EncryptRefusesInputBeyondItsLimit)
{
    const std::string key(16, 'k');
    const std::string iv(16, 'i');
    std::string out;
    EXPECT_EQ(encrypt(key, iv, std::string(size_t(utils::SEED_ENCRYPT_MAX_INPUT) + 1, 'a'), out), -1);
    char buffer[16];
    EXPECT_EQ(utils::SEED_CBC_PKCS5_ENCRYPT(key.data(), iv.data(), "abc", -1, buffer), -1);
    EXPECT_EQ(utils::SEED_CBC_PKCS5_ENCRYPT(nullptr, iv.data(), "abc", 3, buffer), -1);
    // A null input is accepted when its length is 0. The output is then one block of padding,
    // which just fits the buffer.
    EXPECT_EQ(utils::SEED_CBC_PKCS5_ENCRYPT(key.data(), iv.data(), nullptr, 0, buffer), 16);
}

TEST(Seed, DecryptRejectsMalformedInput)
{
    const std::string key = "0123456789abcdef";
    const std::string iv = "fedcba9876543210";
    uint32_t roundKeys[SEED_ROUND_KEY_WORDS];
    SeedRoundKey(roundKeys, reinterpret_cast<const unsigned char*>(key.data()));
    // One block whose plaintext ends as given, chained with the IV.
    auto blockEnding = [&](const std::string& tail) {
        // The tail may be at most 16 bytes, or the subtraction would wrap around. The p filler is
        // what the leak check below looks for.
        std::string plain = std::string(16 - tail.size(), 'p') + tail;
        for (int i = 0; i < 16; ++i)
            plain[i] = static_cast<char>(plain[i] ^ iv[i]);
        // Applying the IV first and then the block cipher is exactly CBC for a single block, so
        // decrypting gives back the chosen ending, valid or not.
        SeedEncrypt(reinterpret_cast<unsigned char*>(plain.data()), roundKeys);
        return plain;
    };
    struct Case
    {
        const char* what;
        std::string cipher;
    };
    // The last byte gives the padding length and must lie between 1 and 16, with that many bytes
    // equal to it. In the last row it says 3, but the byte before it is 2.
    const Case cases[] = {
        {"empty", ""},
        {"not whole blocks", std::string(15, 'c')},
        {"a block and a byte", std::string(17, 'c')},
        {"padding byte 0", blockEnding(std::string(1, '\0'))},
        {"padding byte 17", blockEnding(std::string(1, '\x11'))},
        {"padding byte 255", blockEnding(std::string(1, '\xFF'))},
        {"padding bytes that differ", blockEnding("\x03\x02\x03")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        EXPECT_EQ(decrypt(key, iv, c.cipher, out), -1);
        // Passes if the output was never written or was wiped after the padding check, since the
        // helper's filler is a different letter.
        EXPECT_EQ(out.find('p'), std::string::npos) << "no plaintext is left behind";
    }
    char buffer[32];
    EXPECT_EQ(utils::SEED_CBC_PKCS5_DECRYPT(key.data(), iv.data(), std::string(16, 'c').data(), -16, buffer), -1);

    // The edges of valid padding are accepted.
    std::string out;
    // The lengths are 16 less the padding: 15, 0 and 14. A block made of nothing but padding is a
    // valid empty text.
    EXPECT_EQ(decrypt(key, iv, blockEnding("\x01"), out), 15);
    EXPECT_EQ(decrypt(key, iv, blockEnding(std::string(16, '\x10')), out), 0);
    EXPECT_EQ(decrypt(key, iv, blockEnding("\x02\x02"), out), 14);
}

TEST(Seed, DecryptTakesAFullWorkBufferAndNoMore)
{
    const std::string key(16, '\x42');
    const std::string iv(16, '\x24');
    uint32_t roundKeys[SEED_ROUND_KEY_WORDS];
    SeedRoundKey(roundKeys, reinterpret_cast<const unsigned char*>(key.data()));
    // Longer than the encryption limit, so chained by hand.
    auto cipherOf = [&](const std::string& plain) {
        // A single padding byte is valid only if the text is one byte short of whole blocks, as
        // both texts below are.
        std::string padded = plain + '\x01';
        std::string chain = iv;
        for (size_t off = 0; off < padded.size(); off += 16) {
            for (int i = 0; i < 16; ++i)
                padded[off + i] = static_cast<char>(padded[off + i] ^ chain[i]);
            SeedEncrypt(reinterpret_cast<unsigned char*>(padded.data() + off), roundKeys);
            // Each block is chained to the ciphertext of the one before it; only the first uses
            // the IV.
            chain = padded.substr(off, 16);
        }
        return padded;
    };
    // With its padding byte this fills the decrypt limit exactly.
    const std::string plain(size_t(utils::SEED_DECRYPT_MAX_INPUT) - 1, 'z');
    std::string out;
    ASSERT_EQ(decrypt(key, iv, cipherOf(plain), out), int(plain.size()));
    EXPECT_EQ(out.substr(0, plain.size()), plain);

    // One block more is refused, although it is well formed.
    const std::string longer = plain + std::string(16, 'z');
    EXPECT_EQ(decrypt(key, iv, cipherOf(longer), out), -1);
    // The helper refilled the output before the call, so no z can be left from the successful run
    // above.
    EXPECT_EQ(out.find('z'), std::string::npos);
}
