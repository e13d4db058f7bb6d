// Property-list text for tests: a dictionary of string values, as the
// engine's plist reader and the string tables read it.
#pragma once

#include <string>
#include <utility>
#include <vector>

inline std::string stringPlist(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : entries)
        text += "  <key>" + key + "</key>\n  <string>" + value + "</string>\n";
    return text + "</dict>\n</plist>\n";
}
