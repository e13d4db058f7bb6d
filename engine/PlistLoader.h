// Reads XML property lists (dict, array, key, string, integer, real, true,
// false, date and data, nested to any reasonable depth) into Values.
#pragma once

#include "engine/Value.h"

#include <string>

namespace engine {

class PlistLoader
{
public:
    // The root value of the file, looked up through FileUtils; a null value,
    // with a log line, when the file is missing or malformed.
    static Value valueFromFile(const std::string& filename);
    // The root dictionary of the file; empty, with a log line, when the file is
    // missing, malformed or its root is not a dictionary.
    static ValueMap dictionaryFromFile(const std::string& filename);
    // The root array of the file; empty as above.
    static ValueVector arrayFromFile(const std::string& filename);
    // Parses plist text; null when malformed. `source` names it in the log line.
    static Value valueFromString(const std::string& text, const std::string& source = "string");
};

} // namespace engine
