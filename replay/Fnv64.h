#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// FNV-1a, 64 bits: a quick hash for telling changed bytes apart (not a
// defence against anyone who means to forge).
struct Fnv64
{
    uint64_t value = 1469598103934665603ull;

    void add(const void* data, std::size_t n)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i)
            value = (value ^ p[i]) * 1099511628211ull;
    }
    // Sixteen lower-case hex digits.
    std::string hex() const
    {
        char out[17];
        std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(value));
        return out;
    }
};
