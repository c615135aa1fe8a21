// UTF-8/UTF-16 coding by hand, other charsets through iconv, character boundaries through ICU.
#include "engine/core/text_utils.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <unicode/ubrk.h>
#include <unicode/utypes.h>

namespace larch {
namespace {

// Takes in the old five and six byte leads up to 0xFD, so it is looser than utf8DecodeAt, which
// stops at 0xF4.
bool utf8IsLead(unsigned char byte) { return byte >= 0xC0 && byte <= 0xFD; }

void utf8AppendCodePoint(std::string& out, uint32_t codePoint) {
    char buffer[6];
    out.append(buffer, static_cast<size_t>(utf8EncodeChar(codePoint, buffer)));
}

struct TextIconvCloser {
    void operator()(iconv_t handle) const { iconv_close(handle); }
};

struct TextBreakIteratorCloser {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

// Marks a malformed sequence in utf8DecodeAt's code point.
constexpr uint32_t kUtf8Malformed = 0xFFFFFFFFu;

// The code point of the well-formed sequence at bytes (no overlong forms, surrogates or code points
// past U+10FFFF) and the bytes it takes. A malformed one is kUtf8Malformed taking its maximal subpart,
// at least one byte, as a browser's decoder reads it: the byte that breaks a sequence starts the next.
size_t utf8DecodeAt(const unsigned char* bytes, size_t available, uint32_t& codePoint) {
    const unsigned char lead = bytes[0];
    size_t length;
    // These bounds hold for the second byte only, where overlong forms, surrogates and too large
    // values show; the loop widens them again after it.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, codePoint = lead & 0x0Fu;
        // A second byte under 0xA0 would spell a code point below U+0800, which two bytes can
        // hold.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, codePoint = lead & 0x07u;
        // Below 0x90 the value would fit three bytes; after 0xF4, above 0x8F it would pass
        // U+10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        codePoint = kUtf8Malformed;
        return 1;
    }
    for (size_t k = 1; k < length; ++k) {
        if (k >= available || bytes[k] < low || bytes[k] > high) {
            codePoint = kUtf8Malformed;
            // Counts the bytes accepted so far and not the one that broke the sequence: E2 82 41
            // gives 2, and 41 is read next as a letter. As k starts at 1, a caller's loop moves on
            // even over bad input.
            return k;
        }
        // Each following byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        codePoint = (codePoint << 6) | (bytes[k] & 0x3Fu);
        low = 0x80, high = 0xBF;
    }
    return length;
}

}  // namespace

// Zero means either the end of the text or a malformed sequence, so a caller that must tell them
// apart checks the position first, as isWellFormedUtf8 does in its loop condition. Empty text
// therefore counts as well formed there.
size_t utf8WellFormedLength(std::string_view text, size_t at) {
    if (at >= text.size()) return 0;
    uint32_t codePoint;
    const size_t length =
        utf8DecodeAt(reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at, codePoint);
    return codePoint == kUtf8Malformed ? 0 : length;
}

bool isWellFormedUtf8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const size_t length = utf8WellFormedLength(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

// Judges by the lead byte alone and checks nothing after it. Continuation bytes, 0xFE and 0xFF
// count as 1, so a loop stepping by the result can't stall.
int utf8SequenceLength(unsigned char lead) {
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF8) return 4;
    if (lead < 0xFC) return 5;
    if (lead < 0xFE) return 6;
    return 1;
}


// With a null buffer it only measures. Otherwise the buffer needs room for the whole length, up to
// 6 bytes, and no NUL is added. Surrogates and values past U+10FFFF are encoded as they come, so
// callers that need valid UTF-8 must filter them before.
int utf8EncodeChar(uint32_t codePoint, char* buffer) {
    int length;
    unsigned char leadMask;
    if (codePoint < 0x80) {
        length = 1, leadMask = 0x00;
    } else if (codePoint < 0x800) {
        length = 2, leadMask = 0xC0;
    } else if (codePoint < 0x10000) {
        length = 3, leadMask = 0xE0;
    } else if (codePoint < 0x200000) {
        length = 4, leadMask = 0xF0;
    } else if (codePoint < 0x4000000) {
        length = 5, leadMask = 0xF8;
    } else {
        length = 6, leadMask = 0xFC;
    }
    if (!buffer) return length;
    // Filled from the back, as the lowest six bits belong in the last byte: U+20AC writes AC, then
    // 82, and the 2 left over joins the mask 0xE0 as E2.
    for (int i = length - 1; i > 0; --i) {
        buffer[i] = static_cast<char>(0x80 | (codePoint & 0x3F));
        codePoint >>= 6;
    }
    buffer[0] = static_cast<char>(leadMask | codePoint);
    return length;
}

// A lenient decoder for NUL-terminated text: a byte that is no lead gives its low seven bits,
// continuation bytes are not checked, and a NUL inside a sequence ends it early with the bits read
// so far. Use utf8DecodeAt where malformed input must be noticed.
uint32_t utf8DecodeChar(const char* text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    if (!utf8IsLead(bytes[0])) return bytes[0] & 0x7Fu;
    const int length = utf8SequenceLength(bytes[0]);
    // Keeps the lead's payload bits: for length 3 the mask is 0x7F >> 3, or 0x0F.
    uint32_t codePoint = bytes[0] & (0x7Fu >> length);
    for (int i = 1; i < length && bytes[i] != 0; ++i)
        codePoint = (codePoint << 6) | (bytes[i] & 0x3Fu);
    return codePoint;
}

// A negative length means the text runs to its NUL. Sequences are sized by their lead only, and
// one cut off by the end is not counted.
size_t utf8CharCount(const char* text, ptrdiff_t length) {
    if (!text) return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t count = 0;
    if (length < 0) {
        size_t i = 0;
        while (bytes[i] != 0) {
            const int n = utf8SequenceLength(bytes[i]);
            // Looks at the bytes one by one, because jumping n ahead could step over the NUL and
            // read past the text.
            int k = 1;
            while (k < n && bytes[i + k] != 0) ++k;
            if (k < n) break;  // cut by the NUL
            ++count;
            i += static_cast<size_t>(n);
        }
        return count;
    }
    const size_t end = static_cast<size_t>(length);
    for (size_t i = 0; i < end;) {
        const size_t n = static_cast<size_t>(utf8SequenceLength(bytes[i]));
        // With length 3, the bytes 61 E2 82 count as 1: the sequence at 1 would need to reach 4.
        if (i + n > end) break;
        ++count;
        i += n;
    }
    return count;
}

std::u16string utf8ToUtf16(const char* text, ptrdiff_t length) {
    std::u16string out;
    if (!text) return out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const size_t end = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    // Enough for the whole result, since no sequence gives more units than it has bytes: four
    // bytes give two units, a malformed run of one or more gives one.
    out.reserve(end);
    for (size_t i = 0; i < end;) {
        if (bytes[i] < 0x80) {
            out.push_back(bytes[i++]);
            continue;
        }
        uint32_t codePoint;
        i += utf8DecodeAt(bytes + i, end - i, codePoint);
        if (codePoint == kUtf8Malformed) {
            out.push_back(u'\uFFFD');
        } else if (codePoint >= 0x10000) {
            // Splits the 20 bits left into two halves: U+1F600 becomes 0xF600, giving D83D and
            // DE00.
            codePoint -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(codePoint));
        }
    }
    return out;
}

// The size goes along as the length, so a zero byte inside the view is converted and does not end
// the text.
std::u16string utf8ToUtf16(std::string_view text) {
    return utf8ToUtf16(text.data() ? text.data() : "", static_cast<ptrdiff_t>(text.size()));
}

std::string utf16ToUtf8(const char16_t* units, ptrdiff_t count) {
    std::string out;
    if (!units) return out;
    const size_t end = count < 0 ? SIZE_MAX : static_cast<size_t>(count);
    // As a browser encodes text: a surrogate without its other half is U+FFFD.
    constexpr uint32_t kReplacement = 0xFFFD;
    // A high surrogate waiting for its low half, or 0 for none; it is written only once the next
    // unit is known.
    uint32_t heldHigh = 0;
    for (size_t i = 0; i < end; ++i) {
        const char16_t unit = units[i];
        if (count < 0 && unit == 0) break;
        if (unit >= 0xDC00 && unit <= 0xDFFF && heldHigh) {
            // Joins the halves again: D83D and DE00 give 0x10000 + 0xF400 + 0x200, or U+1F600.
            utf8AppendCodePoint(out, 0x10000 + ((heldHigh - 0xD800) << 10) + (unit - 0xDC00u));
            heldHigh = 0;
            continue;
        }
        // The held half found no partner, so its replacement goes out before the current unit,
        // keeping the order of the text.
        if (heldHigh) utf8AppendCodePoint(out, kReplacement);
        heldHigh = 0;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            heldHigh = unit;
        } else {
            utf8AppendCodePoint(out, unit >= 0xDC00 && unit <= 0xDFFF ? kReplacement : unit);
        }
    }
    // Text that ends on a high surrogate still owes its replacement.
    if (heldHigh) utf8AppendCodePoint(out, kReplacement);
    return out;
}

std::string utf16ToUtf8(std::u16string_view units) {
    return utf16ToUtf8(units.data() ? units.data() : u"", static_cast<ptrdiff_t>(units.size()));
}

namespace {

// The unit of a \uXXXX escape at json[at] (at the backslash), or none.
std::optional<uint32_t> unicodeEscapeAt(std::string_view json, size_t at) {
    // The length test comes first, so a position at or past the end of the text is simply no
    // escape; the caller relies on this when it looks six characters ahead.
    if (at + 6 > json.size() || json[at] != '\\' || json[at + 1] != 'u') return std::nullopt;
    uint32_t unit = 0;
    for (size_t i = at + 2; i < at + 6; ++i) {
        const char c = json[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return std::nullopt;
        unit = unit * 16 + static_cast<uint32_t>(digit);
    }
    return unit;
}

}  // namespace

std::string jsonWithLoneSurrogateEscapesReplaced(std::string_view json) {
    std::string out;
    out.reserve(json.size());
    for (size_t i = 0; i < json.size();) {
        // A backslash that ends the text has no second character and is copied as it is.
        if (json[i] != '\\' || i + 1 >= json.size()) {
            out += json[i++];
            continue;
        }
        const std::optional<uint32_t> unit = unicodeEscapeAt(json, i);
        if (!unit || *unit < 0xD800 || *unit > 0xDFFF) {
            // Any other escape, "\\" included, is copied whole so its second character is not read again.
            out.append(json.substr(i, 2));
            i += 2;
            continue;
        }
        const std::optional<uint32_t> next = unicodeEscapeAt(json, i + 6);
        if (*unit <= 0xDBFF && next && *next >= 0xDC00 && *next <= 0xDFFF) {
            out.append(json.substr(i, 12));
            i += 12;
        } else {
            out += "\\uFFFD";
            i += 6;
        }
    }
    return out;
}

std::optional<std::string> convertCharsetToUtf8(std::string_view bytes, const char* charsetName) {
    if (!charsetName || !bytes.data()) return std::nullopt;
    iconv_t raw = iconv_open("UTF-8", charsetName);
    if (raw == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // Closes the converter on every return below, failures included.
    std::unique_ptr<void, TextIconvCloser> converter(raw);
    std::string out;
    // Only a first guess at the size; the loop doubles it whenever iconv reports E2BIG.
    out.resize(bytes.size() * 4 + 16);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    size_t written = 0;
    bool flushing = false;  // a final call without input writes any pending shift state
    for (;;) {
        // Worked out anew on each pass, as the resize below may move the string's storage.
        char* outPtr = out.data() + written;
        size_t outLeft = out.size() - written;
        const size_t result = flushing ? iconv(raw, nullptr, nullptr, &outPtr, &outLeft)
                                       : iconv(raw, &in, &inLeft, &outPtr, &outLeft);
        // Taken before the result is looked at: a call that fails with E2BIG has already written
        // part of the output and moved in and inLeft on, so the next pass carries on from there.
        written = out.size() - outLeft;
        if (result != static_cast<size_t>(-1)) {
            if (flushing) break;
            if (inLeft == 0) flushing = true;
            continue;
        }
        if (errno != E2BIG) return std::nullopt;  // invalid or incomplete input
        out.resize(out.size() * 2);
    }
    out.resize(written);
    return out;
}

// The length counts UTF-16 units, and the result may be shorter than asked but not longer: "ae"
// plus a combining U+0301 cut at 2 gives "a", since the accent belongs to the "e".
std::u16string truncateAtComposedCharacter(std::u16string_view text, size_t length) {
    if (text.size() <= length) return std::u16string(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBreakIterator, TextBreakIteratorCloser> iterator(ubrk_open(
        UBRK_CHARACTER, nullptr, text.data(), static_cast<int32_t>(text.size()), &status));
    size_t cut = length;
    if (U_SUCCESS(status) && iterator) {
        const auto index = static_cast<int32_t>(length);
        // A miss leaves the iterator at the next boundary; the one before it starts the character.
        // (ubrk_preceding is not used: inside a surrogate pair it skips a character.)
        if (!ubrk_isBoundary(iterator.get(), index)) {
            // In that example the miss at 2 leaves the iterator at 3, and the boundary before it
            // is 1.
            const int32_t start = ubrk_previous(iterator.get());
            cut = start == UBRK_DONE ? 0 : static_cast<size_t>(start);
        }
    } else if (length > 0 && text[length] >= 0xDC00 && text[length] <= 0xDFFF &&
               text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) {
        cut = length - 1;  // without ICU, at least keep surrogate pairs whole
    }
    return std::u16string(text.substr(0, cut));
}

}  // namespace larch
