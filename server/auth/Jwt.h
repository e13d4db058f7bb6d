// Signed tokens of the game service: standard JWTs (HMAC-SHA256, "HS256")
// with the player id as subject and an expiry. The daemon signs them, the
// broker plugin checks them; neither keeps any state per player.
#pragma once

#include <cstdint>
#include <string>

namespace auth {

struct TokenClaims
{
    std::string subject;  // player id, or the service user
    std::string role;     // "player" or "service"
    int64_t issuedAt = 0; // seconds since 1970
    int64_t expiresAt = 0;
};

enum class TokenCheck
{
    VALID,
    MALFORMED,
    BAD_SIGNATURE,
    EXPIRED
};

// Longer tokens are refused unread.
inline constexpr size_t MAX_TOKEN_BYTES = 2048;
// Secrets shorter than this are refused (HS256 wants at least 256 bits).
inline constexpr size_t MIN_SECRET_BYTES = 32;

std::string signToken(const TokenClaims& claims, const std::string& secret);

// Checks the signature with `secret` and the expiry against `now` (seconds);
// fills `claims` when the token is well formed and correctly signed, even if
// it has expired (the daemon renews an expired token of a known player).
TokenCheck verifyToken(const std::string& token, const std::string& secret, int64_t now, TokenClaims* claims);

} // namespace auth
