/*
 * Reads a tagged value as whatever type the caller asks for, falling back to false, zero or empty
 * instead of failing. The scalar getters switch on getType and fetch the matching alternative of
 * m_data, with text going through the parse helpers. asInt and asFloat narrow what asInt64 and
 * asDouble return. The container getters and operator[] return references, to shared empty objects
 * when the type does not match.
 */
#include "engine/Value.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace engine {

namespace {

bool parseInt64(const std::string& text, int64_t& out)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // Rejects text with no digits, with anything after the number, or beyond 64 bits.
    if (errno != 0 || end == text.c_str() || *end != '\0')
        return false;
    out = v;
    return true;
}

bool parseDouble(const std::string& text, double& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0')
        return false;
    out = v;
    return true;
}

int64_t clampToInt64(double v)
{
    // NaN is the one value that differs from itself, and converting it to an integer is undefined.
    if (!(v == v))
        return 0;
    // This bound is 2^63, one above the largest int64_t, which a double cannot hold exactly; hence
    // >= and not >. Within the bounds the cast drops the fraction, so -2.9 gives -2.
    if (v >= 9.2233720368547758e18)
        return std::numeric_limits<int64_t>::max();
    if (v <= -9.2233720368547758e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

} // namespace

bool Value::asBool() const
{
    switch (getType()) {
    case Type::BOOLEAN:
        return std::get<bool>(m_data);
    case Type::INTEGER:
        return std::get<int64_t>(m_data) != 0;
    case Type::REAL:
        return std::get<double>(m_data) != 0.0;
    case Type::STRING: {
        const std::string& s = std::get<std::string>(m_data);
        if (s == "true" || s == "YES")
            return true;
        int64_t n = 0;
        // Other text is true only as a nonzero whole number: "2" is true, "0" and "1.5" are false.
        return parseInt64(s, n) && n != 0;
    }
    default:
        return false;
    }
}

int64_t Value::asInt64() const
{
    switch (getType()) {
    case Type::BOOLEAN:
        return std::get<bool>(m_data) ? 1 : 0;
    case Type::INTEGER:
        return std::get<int64_t>(m_data);
    case Type::REAL:
        return clampToInt64(std::get<double>(m_data));
    case Type::STRING: {
        const std::string& s = std::get<std::string>(m_data);
        int64_t n = 0;
        // Integers are tried first because a double is exact only up to 2^53. "12.7" falls through
        // to the double and gives 12, and a whole number too big for 64 bits is clamped there.
        if (parseInt64(s, n))
            return n;
        double d = 0.0;
        return parseDouble(s, d) ? clampToInt64(d) : 0;
    }
    default:
        return 0;
    }
}

int Value::asInt() const
{
    int64_t v = asInt64();
    // Clamps instead of wrapping: with a 32-bit int, 3000000000 gives 2147483647.
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

double Value::asDouble() const
{
    switch (getType()) {
    case Type::BOOLEAN:
        return std::get<bool>(m_data) ? 1.0 : 0.0;
    case Type::INTEGER:
        return static_cast<double>(std::get<int64_t>(m_data));
    case Type::REAL:
        return std::get<double>(m_data);
    case Type::STRING: {
        double d = 0.0;
        return parseDouble(std::get<std::string>(m_data), d) ? d : 0.0;
    }
    default:
        return 0.0;
    }
}

float Value::asFloat() const
{
    return static_cast<float>(asDouble());
}

std::string Value::asString() const
{
    switch (getType()) {
    case Type::BOOLEAN:
        return std::get<bool>(m_data) ? "true" : "false";
    case Type::INTEGER:
        return std::to_string(std::get<int64_t>(m_data));
    case Type::REAL: {
        char buffer[64];
        // 17 significant digits let asDouble recover the same finite number, at the price of 0.1
        // reading as 0.10000000000000001.
        std::snprintf(buffer, sizeof buffer, "%.17g", std::get<double>(m_data));
        return buffer;
    }
    case Type::STRING:
        return std::get<std::string>(m_data);
    default:
        return "";
    }
}

const ValueVector& Value::asValueVector() const
{
    // Static, so that the returned reference stays valid after the call.
    static const ValueVector empty;
    const ValueVector* v = std::get_if<ValueVector>(&m_data);
    return v ? *v : empty;
}

const ValueMap& Value::asValueMap() const
{
    static const ValueMap empty;
    const ValueMap* m = std::get_if<ValueMap>(&m_data);
    return m ? *m : empty;
}

const Value& Value::operator[](const std::string& key) const
{
    // One shared default Value answers a missing key or a value that is not a map, so lookups can
    // be chained as in v["a"]["b"] without checking each step.
    static const Value null;
    const ValueMap* m = std::get_if<ValueMap>(&m_data);
    if (!m)
        return null;
    auto it = m->find(key);
    return it == m->end() ? null : it->second;
}

} // namespace engine
