// Any JSON text from outside, through the one guarded reader.
#include "FuzzTarget.h"

#include "engine/JsonText.h"

#include <json/writer.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Json::Value value;
    if (!engine::JsonText::parse(fuzz::text(data, size), value))
        return 0;
    // What was read can be written and read again.
    Json::Value again;
    fuzz::require(engine::JsonText::parse(Json::StyledWriter().write(value), again), "a written value reads back");
    return 0;
}
