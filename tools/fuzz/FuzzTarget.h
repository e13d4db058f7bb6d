// What every fuzz target shares. A target defines LLVMFuzzerTestOneInput: under
// libFuzzer (scripts/fuzz) it is fed generated inputs; in the test build
// ReplayMain.cpp feeds it the committed corpus, so an input that once found a
// fault stays a test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

inline std::string text(const uint8_t* data, size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A private folder for this process, ending in '/', removed at exit.
const std::string& scratchFolder();
// Replaces the file at `path` with `bytes` (plainly: no fsync, no rename).
void writeFile(const std::string& path, const std::string& bytes);
// Stops the run with a message when a property that must hold does not.
void require(bool holds, const char* what);

} // namespace fuzz
