/*
 * Turns a text into an enciphered Base64 body and back. wrap checks key and length, enciphers,
 * then encodes; unwrap undoes these steps in reverse and checks the input at each one. Neither
 * keeps any state between calls, so both sides only need to agree on the key.
 */
#include "app/DoorEnvelope.h"

#include <vector>

namespace door {

namespace {

const char ZERO_IV[KEY_SIZE] = {};

} // namespace

bool isValidKey(const std::string& key)
{
    if (key.size() != KEY_SIZE)
        return false;
    for (char c : key) {
        // Bytes from 0x80 up fail whether char is signed or not: they are either negative or above
        // 0x7e.
        if (c < 0x20 || c > 0x7e)
            return false;
    }
    return true;
}

std::string wrap(const std::string& key, const std::string& text)
{
    if (!isValidKey(key) || text.size() > MAX_TEXT)
        return std::string();
    // PKCS#5 padding adds 1 to 16 bytes, so 15 bytes of text fill one block but 16 need two, 32
    // bytes.
    std::vector<char> cipher((text.size() / 16 + 1) * 16);
    int length =
        utils::SEED_CBC_PKCS5_ENCRYPT(key.data(), ZERO_IV, text.data(), static_cast<int>(text.size()), cipher.data());
    if (length <= 0)
        return std::string();
    return base64_encode(reinterpret_cast<const unsigned char*>(cipher.data()), static_cast<unsigned>(length));
}

bool unwrap(const std::string& key, const std::string& body, std::string& text)
{
    text.clear();
    if (!isValidKey(key))
        return false;
    std::string encoded = body;
    // The '\n' has to go before the '\r' for a "\r\n" ending to vanish whole; a second line break
    // stays and fails the Base64 check.
    if (!encoded.empty() && encoded.back() == '\n')
        encoded.pop_back();
    if (!encoded.empty() && encoded.back() == '\r')
        encoded.pop_back();
    if (encoded.empty() || encoded.size() > MAX_BODY)
        return false;
    std::string cipher = base64_decode(encoded);
    // The decoder stops at the first stray character; only a body that encodes
    // back to itself was all Base64.
    if (base64_encode(reinterpret_cast<const unsigned char*>(cipher.data()), static_cast<unsigned>(cipher.size())) !=
        encoded)
        return false;
    std::vector<char> plain(cipher.size() + 1);
    int length = utils::SEED_CBC_PKCS5_DECRYPT(key.data(), ZERO_IV, cipher.data(), static_cast<int>(cipher.size()),
                                               plain.data());
    // Zero is a valid length: an empty text travels as one block of padding.
    if (length < 0)
        return false;
    text.assign(plain.data(), static_cast<std::size_t>(length));
    return true;
}

} // namespace door
