#pragma once

#include <cstdint>
#include <map>
#include <string>

// A string-keyed value store that keeps names and values Base64-encoded in
// memory. Integers are kept as decimal text. Main thread only.
class UVarEncrypt
{
public:
    virtual ~UVarEncrypt() = default;

    // Stores len bytes under name, replacing any earlier value.
    void SetVar(const char* name, const char* bytes, int len);
    void SetVarString(const char* name, const char* text);
    void SetVarInt32(const char* name, int value);
    void SetVarInt64(const char* name, int64_t value);

    // The stored bytes; "" when name was never set.
    std::string GetVar(const char* name) const;
    std::string GetVarString(const char* name) const { return GetVar(name); }
    // The stored decimal text; 0 when it is not a number, clamped to the type's range.
    int GetVarInt32(const char* name) const;
    int64_t GetVarInt64(const char* name) const;

private:
    std::map<std::string, std::string> m_vars; // base64(name) -> base64(value)
};
