/*
 * Makes and checks HS256 JSON Web Tokens. Signing encodes header and payload as base64url, joins
 * them with a dot and appends an HMAC over exactly that text. Verifying computes the HMAC again
 * over the text as received and decodes the JSON only once the signature matches, so the parser
 * sees nothing that was not signed with the secret. The functions keep no state between calls.
 */
#include "server/auth/Jwt.h"

#include <json/json.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <memory>

namespace auth {

namespace {

// Used for signing only; verifyToken parses the header it receives and looks just at its
// algorithm.
const char* const HEADER = "{\"alg\":\"HS256\",\"typ\":\"JWT\"}";

std::string base64url(const unsigned char* data, size_t size)
{
    // Four characters for each begun group of three bytes, plus the NUL that EVP_EncodeBlock
    // writes. A 32-byte digest needs 4 * 11 + 1 = 45; 44 are kept, and dropping the one '=' leaves
    // 43.
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
    out.resize(static_cast<size_t>(written));
    while (!out.empty() && out.back() == '=')
        out.pop_back();
    for (char& c : out) {
        if (c == '+')
            c = '-';
        else if (c == '/')
            c = '_';
    }
    return out;
}

std::string base64url(const std::string& text)
{
    return base64url(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

bool unbase64url(std::string text, std::string& out)
{
    // Characters of the standard alphabet are refused rather than passed through, and so is '=',
    // because the padding is worked out below.
    for (char& c : text) {
        if (c == '-')
            c = '+';
        else if (c == '_')
            c = '/';
        else if (c == '+' || c == '/' || c == '=')
            return false;
    }
    // Restores the length to a multiple of four: 43 characters need one '='. A remainder of one
    // would need three, which no encoding produces, since a single character holds only 6 bits.
    size_t padding = (4 - text.size() % 4) % 4;
    if (padding == 3)
        return false;
    text.append(padding, '=');
    out.assign(text.size() / 4 * 3, '\0');
    int decoded = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (decoded < 0)
        return false;
    // EVP_DecodeBlock counts padding as zero bytes: 43 characters plus one '=' decode to 33 bytes,
    // of which 32 are real.
    out.resize(static_cast<size_t>(decoded) - padding);
    return true;
}

std::string hmac(const std::string& secret, const std::string& message)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length);
    return base64url(digest, length);
}

// Anything but an object is refused, because looking up a member by name in a JSON array or number
// is an error in JsonCpp.
bool parseJson(const std::string& text, Json::Value& value)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &value, &errors) && value.isObject();
}

} // namespace

std::string signToken(const TokenClaims& claims, const std::string& secret)
{
    Json::Value payload(Json::objectValue);
    payload["sub"] = claims.subject;
    payload["role"] = claims.role;
    payload["iat"] = Json::Int64(claims.issuedAt);
    payload["exp"] = Json::Int64(claims.expiresAt);
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    std::string signingInput = base64url(HEADER) + "." + base64url(Json::writeString(writer, payload));
    return signingInput + "." + hmac(secret, signingInput);
}

// Fills claims, which may be null, for a VALID and for an EXPIRED token; on the other results it
// stays untouched. A secret that is too short is reported as MALFORMED too.
TokenCheck verifyToken(const std::string& token, const std::string& secret, int64_t now, TokenClaims* claims)
{
    if (token.size() > MAX_TOKEN_BYTES || secret.size() < MIN_SECRET_BYTES)
        return TokenCheck::MALFORMED;
    size_t firstDot = token.find('.');
    size_t lastDot = token.rfind('.');
    // Catches a token with no dot and one with a single dot, where both searches find the same
    // place.
    if (firstDot == std::string::npos || firstDot == lastDot)
        return TokenCheck::MALFORMED;
    std::string signingInput = token.substr(0, lastDot);
    std::string signature = token.substr(lastDot + 1);
    std::string expected = hmac(secret, signingInput);
    // The sizes must be compared first, as CRYPTO_memcmp reads the full length from both sides.
    // Its running time does not tell where the first difference lies.
    if (signature.size() != expected.size() || CRYPTO_memcmp(signature.data(), expected.data(), expected.size()) != 0)
        return TokenCheck::BAD_SIGNATURE;

    std::string headerText, payloadText;
    Json::Value header, payload;
    if (!unbase64url(token.substr(0, firstDot), headerText) ||
        !unbase64url(token.substr(firstDot + 1, lastDot - firstDot - 1), payloadText) ||
        !parseJson(headerText, header) || !parseJson(payloadText, payload))
        return TokenCheck::MALFORMED;
    // Only the one algorithm: a token naming another ("none") is not ours.
    if (!header["alg"].isString() || header["alg"].asString() != "HS256")
        return TokenCheck::MALFORMED;
    // Types are checked before the conversions below, which throw on a value they cannot convert.
    // A missing "sub" or "exp" reads as null and fails here, while "role" and "iat" may be absent.
    if (!payload["sub"].isString() || !payload["exp"].isIntegral() ||
        (payload.isMember("role") && !payload["role"].isString()) ||
        (payload.isMember("iat") && !payload["iat"].isIntegral()))
        return TokenCheck::MALFORMED;

    TokenClaims read;
    read.subject = payload["sub"].asString();
    read.role = payload.get("role", "player").asString();
    read.issuedAt = payload.get("iat", 0).asInt64();
    read.expiresAt = payload["exp"].asInt64();
    if (claims)
        *claims = read;
    // The expiry second itself is already too late: with "exp" at 1000, a token is valid at 999
    // and expired at 1000.
    return now < read.expiresAt ? TokenCheck::VALID : TokenCheck::EXPIRED;
}

} // namespace auth
