// Byte-order marks and charset conversion of text files; the conversions are the core's.
#include "engine/services/fs/text_decoding.h"

#include "engine/core/logger.h"
#include "engine/core/text_utils.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace larch {
namespace {

// Converts file bytes to UTF-8. A byte-order mark decides first and overrides the named charset;
// only without one does the charset count. Converted or shortened text is copied into a new block
// with a closing NUL, while bytes already taken as UTF-8 come back in the buffer they arrived in.
DataBuffer fsTextBuffer(const std::string& text) {
    return makeTerminatedBuffer({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

}  // namespace

DataBuffer makeTerminatedBuffer(std::span<const uint8_t> bytes) {
    DataBuffer result;
    if (bytes.empty()) return result;
    auto* block = static_cast<uint8_t*>(std::malloc(bytes.size() + 1));
    // A failed allocation gives the same empty buffer as empty input.
    if (!block) return result;
    std::memcpy(block, bytes.data(), bytes.size());
    block[bytes.size()] = 0;
    result.adopt(block, bytes.size());
    return result;
}

DataBuffer decodeTextFile(DataBuffer bytes, const char* charset, std::string_view path) {
    const size_t n = bytes.size();
    const uint8_t* b = bytes.data();
    if (n == 0) return {};
    const bool le = n >= 2 && b[0] == 0xFF && b[1] == 0xFE;
    const bool be = n >= 2 && b[0] == 0xFE && b[1] == 0xFF;
    if (n == 2 && (le || be)) return {};
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return makeTerminatedBuffer(bytes.bytes().subspan(3));
    if (n >= 3 && (le || be)) {
        // An odd trailing byte is dropped.
        std::u16string units((n / 2) - 1, u'\0');
        // Seven bytes give 7 / 2 - 1 = 2 units, read from offsets 2 to 5. The unit 0x0041 is
        // stored as 41 00 in little-endian order and as 00 41 in big-endian order.
        for (size_t i = 0; i < units.size(); ++i) {
            const uint8_t* p = b + 2 + 2 * i;
            units[i] = le ? static_cast<char16_t>(p[0] | (p[1] << 8)) : static_cast<char16_t>((p[0] << 8) | p[1]);
        }
        return fsTextBuffer(utf16ToUtf8(units));
    }
    const char* name = charset && *charset ? charset : "utf-8";
    // Text named as UTF-8 is passed on without checking that it is valid.
    if (strcasecmp(name, "utf-8") == 0 || strcasecmp(name, "utf8") == 0) return bytes;
    std::string_view raw(reinterpret_cast<const char*>(b), n);
    if (auto converted = convertCharsetToUtf8(raw, name)) return fsTextBuffer(*converted);
    LARCH_LOGE("File %.*s Covert to charset \"%s\" failed", static_cast<int>(path.size()), path.data(), name);
    return bytes;
}

}  // namespace larch
