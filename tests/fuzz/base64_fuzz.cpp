// Fuzz target: base64 decoding, and encoding of what it gives back.
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include "engine/core/base64.h"

#include <string>
#include <vector>

namespace larch::fuzz {

// Runs arbitrary text through one round trip: it is decoded, the bytes are encoded again, and that
// encoding must decode to the same bytes. The encoding then serves as the reference for
// encodeInto's length and terminator.
bool fuzzBase64(const uint8_t* data, size_t size) {
    const std::string_view text = asText(data, size);
    const std::string decoded = Base64::decode(text);
    const std::string encoded = Base64::encode(decoded);
    require(encoded.size() == (decoded.size() + 2) / 3 * 4, "the encoded length follows from the byte count");
    require(Base64::decode(encoded) == decoded, "decoding an encoding gives the bytes back");

    // encodeInto with an output of every size around the one it needs.
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(decoded.data()), decoded.size());
    const size_t needed = encoded.size() + 1;
    // Five decoded bytes encode to 8 characters, so needed is 9 and rooms 7 to 10 are tried. With
    // nothing decoded needed is 1, and starting at 0 keeps the unsigned subtraction from wrapping.
    for (size_t room = needed > 2 ? needed - 2 : 0; room <= needed + 1; ++room) {
        std::vector<char> out(room);
        const int length = Base64::encodeInto(bytes, out);
        if (room < needed) {
            require(length == -1, "encodeInto refuses an output that is too small");
        } else {
            require(length == static_cast<int>(encoded.size()) && out[encoded.size()] == '\0',
                    "encodeInto writes the text and a NUL");
        }
    }
    return !decoded.empty();
}

}  // namespace larch::fuzz

LARCH_FUZZ_ENTRY(fuzzBase64)
