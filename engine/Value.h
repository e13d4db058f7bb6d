// A property-list value: null, bool, integer, real, string, array or
// dictionary. Values are plain copies; nothing is reference counted.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

class Value
{
public:
    enum class Type
    {
        NONE,
        BOOLEAN,
        INTEGER,
        REAL,
        STRING,
        ARRAY,
        DICTIONARY
    };

    Value() = default;
    explicit Value(bool v) : m_data(v) {}
    explicit Value(int v) : m_data(static_cast<int64_t>(v)) {}
    explicit Value(long v) : m_data(static_cast<int64_t>(v)) {}
    explicit Value(long long v) : m_data(static_cast<int64_t>(v)) {}
    explicit Value(double v) : m_data(v) {}
    explicit Value(std::string v) : m_data(std::move(v)) {}
    explicit Value(const char* v) : m_data(std::string(v ? v : "")) {}
    explicit Value(ValueVector v) : m_data(std::move(v)) {}
    explicit Value(ValueMap v) : m_data(std::move(v)) {}

    Type getType() const { return static_cast<Type>(m_data.index()); }
    bool isNull() const { return getType() == Type::NONE; }

    // Conversions: numbers and bools convert among themselves and to and from
    // strings ("true"/"false", decimal text); anything else gives 0, false or "".
    bool asBool() const;
    int asInt() const;
    int64_t asInt64() const;
    float asFloat() const;
    double asDouble() const;
    std::string asString() const;
    // The array or dictionary itself; an empty one for any other type.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;

    // Dictionary entry, or a null value when this is not a dictionary or has no such key.
    const Value& operator[](const std::string& key) const;

    bool operator==(const Value& other) const { return m_data == other.m_data; }

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, ValueVector, ValueMap> m_data;
};

} // namespace engine
