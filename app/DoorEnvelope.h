// The door server's envelope: a JSON text enciphered with SEED-CBC (PKCS#5
// padding, zero IV) under the 16-byte door key and wrapped in Base64. The game
// and pocketpool-door both use these two functions. Safe on any thread.
#pragma once

#include "app/utils.h"

#include <cstddef>
#include <string>

namespace door {

// Where both requests go, on the door server's address.
inline constexpr const char* PATH = "/VelkoraGameData/GameData.aspx";
inline constexpr const char* IFID_GAMEINFO = "VD_GAMEINFO";
inline constexpr const char* IFID_GIFT = "VD_GIFT";
inline constexpr const char* RESULT_OK = "VD_0000";
inline constexpr int PLATFORM = 5;
inline constexpr std::size_t KEY_SIZE = 16;

// Longest JSON text an envelope carries, in bytes.
inline constexpr std::size_t MAX_TEXT = utils::SEED_ENCRYPT_MAX_INPUT;
// Longest envelope accepted, in Base64 characters: the cipher text of the
// longest text, encoded.
inline constexpr std::size_t MAX_BODY = ((MAX_TEXT / 16 + 1) * 16 + 2) / 3 * 4;

// Sixteen printable ASCII characters.
bool isValidKey(const std::string& key);

// The envelope around text; "" for a bad key or a text over MAX_TEXT.
std::string wrap(const std::string& key, const std::string& text);

// The text inside body. False, with text cleared, when body is over MAX_BODY,
// is not canonical Base64 (one trailing line break allowed), or does not
// decipher to whole blocks with valid padding under key.
bool unwrap(const std::string& key, const std::string& body, std::string& text);

} // namespace door
