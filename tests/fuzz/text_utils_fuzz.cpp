// Fuzz target: the hand-written UTF-8/UTF-16 conversions and the cut at a character boundary.
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include "engine/core/text_utils.h"

#include <cstring>
#include <string>

namespace larch::fuzz {

bool fuzzTextUtils(const uint8_t* data, size_t size) {
    const std::string_view bytes = asText(data, size);

    // UTF-8 in: counted, converted, and stable once what is broken has become U+FFFD.
    require(utf8CharCount(bytes.data(), static_cast<ptrdiff_t>(bytes.size())) <= bytes.size(),
            "no more characters than bytes");
    const std::u16string units = utf8ToUtf16(bytes);
    const std::string utf8 = utf16ToUtf8(units);
    require(utf8ToUtf16(utf8) == units, "UTF-16 from UTF-8 survives a round trip");

    // The same bytes as a NUL-terminated text, read sequence by sequence from every offset.
    const std::string terminated(bytes);
    utf8CharCount(terminated.c_str(), -1);
    utf8ToUtf16(terminated.c_str(), -1);
    for (size_t i = 0; i < terminated.size(); ++i) utf8DecodeChar(terminated.c_str() + i);

    // UTF-16 in, from the bytes in pairs.
    std::u16string raw(size / 2, u'\0');
    if (!raw.empty()) std::memcpy(raw.data(), data, raw.size() * sizeof(char16_t));
    const std::string fromRaw = utf16ToUtf8(raw);
    require(utf16ToUtf8(utf8ToUtf16(fromRaw)) == fromRaw, "UTF-8 from UTF-16 survives a round trip");
    const size_t length = size ? data[0] % (raw.size() + 2) : 0;
    const std::u16string cut = truncateAtComposedCharacter(raw, length);
    require(cut.size() <= length && std::u16string_view(raw).starts_with(cut),
            "a cut text is a prefix no longer than asked");

    // One code point from the first four bytes, encoded and read back.
    if (size >= 4) {
        uint32_t codePoint = 0;
        std::memcpy(&codePoint, data, 4);
        codePoint &= 0x7FFFFFFF;
        char sequence[7] = {};
        const int written = utf8EncodeChar(codePoint, sequence);
        require(written >= 1 && written <= 6 && written == utf8EncodeChar(codePoint, nullptr),
                "a code point takes 1 to 6 bytes");
        require(utf8DecodeChar(sequence) == codePoint, "a code point survives encoding");
    }
    return !units.empty();
}

}  // namespace larch::fuzz

LARCH_FUZZ_ENTRY(fuzzTextUtils)
