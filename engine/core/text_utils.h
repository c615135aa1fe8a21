// Conversions between UTF-8, UTF-16 and other charsets. utf8SequenceLength, utf8DecodeChar and
// utf8CharCount read sequence lengths from the lead byte alone and take continuation bytes unchecked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace larch {

// Writes the sequence of a code point (1 to 6 bytes) and returns its length; with a null buffer
// only the length is returned.
// Bytes of the UTF-8 sequence a lead byte starts; a byte that leads nothing stands alone.
int utf8SequenceLength(unsigned char lead);

int utf8EncodeChar(uint32_t codePoint, char* buffer);
// The code point of the sequence at text; a byte that leads nothing gives byte & 0x7F, and a NUL
// ends a sequence early.
uint32_t utf8DecodeChar(const char* text);
// Length of the well-formed UTF-8 sequence at text[at] (no overlong forms, surrogates or code
// points past U+10FFFF, every continuation byte checked), or 0 when none starts there.
size_t utf8WellFormedLength(std::string_view text, size_t at);
bool isWellFormedUtf8(std::string_view text);
// Complete sequences in the first length bytes; length -1 reads to the NUL (which also ends a
// sequence it cuts). 0 for a null text.
size_t utf8CharCount(const char* text, ptrdiff_t length);
// UTF-8 to UTF-16 (length -1: NUL-terminated). Code points past U+FFFF become surrogate pairs; as a
// browser decodes, each maximal part of a malformed sequence (a stray or invalid byte, an overlong
// form, a surrogate, past U+10FFFF, cut short by the end) is one U+FFFD.
std::u16string utf8ToUtf16(const char* text, ptrdiff_t length);
std::u16string utf8ToUtf16(std::string_view text);
// UTF-16 to UTF-8 (count -1: NUL-terminated). Surrogate pairs are joined; an unpaired surrogate is
// U+FFFD, as a browser encodes text.
std::string utf16ToUtf8(const char16_t* units, ptrdiff_t count);
std::string utf16ToUtf8(std::u16string_view units);
inline std::string utf16ToStdString(const char16_t* units, ptrdiff_t count) {
    return utf16ToUtf8(units, count);
}
// JSON text with each \u escape of a surrogate without its other half written as \uFFFD, as a
// script's JSON.stringify writes lone surrogates and JSON.parse reads them: strict parsers refuse them.
std::string jsonWithLoneSurrogateEscapesReplaced(std::string_view json);
// Bytes in the charset of an IANA name to UTF-8; none when the name is unknown or the bytes do
// not decode.
std::optional<std::string> convertCharsetToUtf8(std::string_view bytes, const char* charsetName);
// Cuts text longer than length UTF-16 units at the start of the user-perceived character that
// contains index length, so no character is split.
std::u16string truncateAtComposedCharacter(std::u16string_view text, size_t length);

}  // namespace larch
