// SEED-CBC with PKCS#5 padding: deciphering whatever arrives, and enciphering
// any text so that it deciphers back. The first 32 bytes are key and IV.
#include "FuzzTarget.h"

#include "app/utils.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Bytes 0 to 15 are the key, 16 to 31 the IV and the rest the text, which is empty when the
    // input is exactly 32 bytes.
    if (size < 32)
        return 0;
    const char* key = reinterpret_cast<const char*>(data);
    const char* iv = key + 16;
    const char* in = key + 32;
    const int len = int(size - 32);

    std::vector<char> plain(std::size_t(len) + 16);
    const int plainLen = utils::SEED_CBC_PKCS5_DECRYPT(key, iv, in, len, plain.data());
    // Valid padding takes at least one byte, so 16 bytes decipher to 15 at most; for an empty
    // input the result must be negative.
    fuzz::require(plainLen <= len - 1, "the plaintext is shorter than the ciphertext");

    if (len > utils::SEED_ENCRYPT_MAX_INPUT) {
        fuzz::require(utils::SEED_CBC_PKCS5_ENCRYPT(key, iv, in, len, plain.data()) == -1, "too long is refused");
        return 0;
    }
    // Padding is added even to whole blocks: 15 bytes make 16, but 16 make 32.
    std::vector<char> cipher(std::size_t(len / 16 + 1) * 16);
    const int cipherLen = utils::SEED_CBC_PKCS5_ENCRYPT(key, iv, in, len, cipher.data());
    fuzz::require(cipherLen == int(cipher.size()), "the ciphertext is padded to whole blocks");
    std::vector<char> back(cipher.size());
    const int backLen = utils::SEED_CBC_PKCS5_DECRYPT(key, iv, cipher.data(), cipherLen, back.data());
    // The length is compared first, so memcmp only runs when `back` holds `len` deciphered bytes.
    fuzz::require(backLen == len && std::memcmp(back.data(), in, std::size_t(len)) == 0,
                  "enciphered text deciphers back");
    return 0;
}
