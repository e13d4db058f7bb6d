/*
 * Stores every value as text under an encoded name: the integer setters print decimal text and the
 * integer getters parse it back. All writes end in SetVar and all reads start from GetVar, so the
 * encoding of names and values is kept in step there.
 */
#include "app/UVarEncrypt.h"

#include "app/utils.h"

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::string encodeName(const char* name)
{
    return base64_encode(reinterpret_cast<const unsigned char*>(name), static_cast<unsigned>(std::strlen(name)));
}

} // namespace

void UVarEncrypt::SetVar(const char* name, const char* bytes, int len)
{
    if (name == nullptr)
        return;
    // A null pointer or negative length stores an empty value, which replaces the earlier one.
    if (bytes == nullptr || len < 0)
        len = 0;
    m_vars[encodeName(name)] = base64_encode(reinterpret_cast<const unsigned char*>(bytes), static_cast<unsigned>(len));
}

void UVarEncrypt::SetVarString(const char* name, const char* text)
{
    SetVar(name, text, text == nullptr ? 0 : static_cast<int>(std::strlen(text)));
}

void UVarEncrypt::SetVarInt32(const char* name, int value)
{
    // The longest int text, -2147483648, takes 11 characters plus the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    SetVarString(name, text);
}

void UVarEncrypt::SetVarInt64(const char* name, int64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%" PRId64, value);
    SetVarString(name, text);
}

std::string UVarEncrypt::GetVar(const char* name) const
{
    if (name == nullptr)
        return {};
    auto it = m_vars.find(encodeName(name));
    if (it == m_vars.end())
        return {};
    return base64_decode(it->second);
}

int UVarEncrypt::GetVarInt32(const char* name) const
{
    // Reads 64 bits first, so a stored 3000000000 becomes INT_MAX instead of wrapping in the cast.
    int64_t v = GetVarInt64(name);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

int64_t UVarEncrypt::GetVarInt64(const char* name) const
{
    std::string text = GetVar(name);
    // strtoll reads a leading number like atoll but saturates instead of overflowing.
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int64_t>(v);
}
