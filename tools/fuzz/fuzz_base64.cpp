// Base64: decoding whatever arrives, and encoding any bytes so that they
// decode back.
#include "FuzzTarget.h"

#include "app/utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = fuzz::text(data, size);
    const std::string decoded = base64_decode(text);
    fuzz::require(decoded.size() <= size, "decoding never grows the text");
    const std::string encoded = base64_encode(data, unsigned(size));
    fuzz::require(encoded.size() == (size + 2) / 3 * 4, "the encoding has whole groups");
    fuzz::require(base64_decode(encoded) == text, "encoded bytes decode back");
    return 0;
}
