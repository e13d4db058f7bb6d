// Analytics kept on the machine: every screen and event is appended, one JSON
// object a line, to ANALYTICS_FILE in the writable path. Nothing is sent.
// Main thread.
#pragma once

#include <cstdint>
#include <string>

namespace host {

class AnalyticsLog
{
public:
    static constexpr const char* ANALYTICS_FILE = "analytics.jsonl";

    // {"type": "screen", "name": screen}
    static bool logScreen(const std::string& screen);
    // {"type": "event", "screen", "area", "action", "item", "value"}
    static bool logEvent(const std::string& screen, const std::string& area, const std::string& action,
                         const std::string& item, int64_t value);

    // The path written to; "" while no writable path is set.
    static std::string path();

private:
    static bool appendLine(const std::string& line);
};

} // namespace host
