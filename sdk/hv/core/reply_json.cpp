// Parsing server replies as JSON under the depth limit.
#include "sdk/hv/core/reply_json.h"

#include "platform/foundation/untrusted_json.h"

#include <string>

namespace hv {
// Walks the text one character at a time: the lead byte gives the number of following bytes, which
// are then checked and folded into a code point. Empty input is valid.
bool isValidUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        size_t extra = 0;
        unsigned long codePoint = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, codePoint = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, codePoint = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, codePoint = lead & 0x07;
        } else {
            // A stray continuation byte (0x80 to 0xBF) or a lead of 0xF8 and above cannot start a
            // character.
            return false;
        }
        // Keeps the loop below inside the text when the last character is cut short.
        if (i + extra >= bytes.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // Each following byte adds six bits: E2 82 AC gives 0x2, 0x82, then 0x20AC.
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Indexed by the number of following bytes. A smaller value was encoded longer than
        // needed, such as C0 80 for 0.
        static constexpr unsigned long kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (codePoint < kSmallest[extra] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::optional<nlohmann::json> parseReplyJson(std::string_view text, const LogHook& log) {
    std::string error;
    auto value = platform::parseUntrustedJson(text, &error);
    if (!value && log) log("JSON序列化失败----" + error);
    return value;
}

}  // namespace hv
