// Fuzz target: request header lines from a JSON object text.
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include "engine/services/network/network.h"

namespace larch::fuzz {

bool fuzzRequestHeaders(const uint8_t* data, size_t size) {
    RequestInfo info;
    info.addHeadersFromJson(asText(data, size));
    for (const std::string& line : info.headers) {
        require(line.find(": ") != std::string::npos, "each header line is \"name: value\"");
        require(line.find_first_of("\r\n") == std::string::npos, "no header line breaks the header block");
    }
    return !info.headers.empty();
}

}  // namespace larch::fuzz

LARCH_FUZZ_ENTRY(fuzzRequestHeaders)
