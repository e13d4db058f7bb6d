// Property lists (the sound list and other resource tables).
#include "FuzzTarget.h"

#include "engine/PlistLoader.h"

namespace {

// Every conversion a caller may ask of every value.
void walk(const engine::Value& value)
{
    (void)value.asBool();
    (void)value.asInt();
    (void)value.asInt64();
    (void)value.asFloat();
    (void)value.asDouble();
    (void)value.asString();
    for (const engine::Value& item : value.asValueVector())
        walk(item);
    for (const auto& entry : value.asValueMap())
        walk(entry.second);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    walk(engine::PlistLoader::valueFromString(fuzz::text(data, size), "fuzz"));
    return 0;
}
