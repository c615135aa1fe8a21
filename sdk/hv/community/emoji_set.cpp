// The emoji set, its escaped forms and the delete key's sequence scanner.
#include "sdk/hv/community/emoji_set.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace hv {
namespace {

// Builds the fixed emoji set from a table of code points, converts text between UTF-8 and its
// escaped form, and finds how many units one delete takes. The set's constructor encodes each
// table entry with emojiText and decodes it again with emojiImage, so the set depends on the two
// agreeing. The decoder and the delete scanner both join surrogate pairs through codePointAt. The
// table's order is the order of the keys, and its length has to match kCount, since missing
// entries would become zeros.
constexpr std::array<char32_t, HVStickerDataManager::kCount> kEmoji = {
    0x1F620, 0x1F629, 0x1F632, 0x1F61E, 0x1F635, 0x1F630, 0x1F60B, 0x1F61D, 0x1F61C, 0x1F624,
    0x1F60D, 0x1F612, 0x1F618, 0x1F61A, 0x1F637, 0x1F633, 0x1F603, 0x1F605, 0x1F622, 0x1F604,
    0x1F60A, 0x1F601, 0x1F606, 0x1F62D, 0x1F628, 0x1F623, 0x1F621, 0x1F60C, 0x1F616, 0x1F625,
    0x1F613, 0x1F60F, 0x1F62A, 0x1F631, 0x1F614, 0x1F62B, 0x1F609,
};

// Does not reject surrogates or values above 0x10FFFF, so callers have to keep them out. 0x1F620
// takes the last branch and becomes F0 9F 98 A0.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendEscapedUnit(std::string& out, char16_t unit) {
    // Six characters and the closing zero need 7 bytes; a 16-bit unit cannot print more than four
    // digits.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(unit));
    out += buffer;
}

std::optional<char16_t> hexUnit(std::string_view digits) {
    // An escape cut off by the end of the text arrives here with fewer than four digits and is
    // refused.
    if (digits.size() != 4) return std::nullopt;
    unsigned value = 0;
    for (const char c : digits) {
        value <<= 4;
        if (c >= '0' && c <= '9')
            value |= static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F')
            value |= static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            value |= static_cast<unsigned>(c - 'a' + 10);
        else
            return std::nullopt;
    }
    return static_cast<char16_t>(value);
}

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The code point at `i` and its length in units (a lone surrogate stands for itself).
std::pair<char32_t, size_t> codePointAt(std::u16string_view text, size_t i) {
    // The index has to be below the text's size. D83D DE20 gives 0x10000 + (0x3D << 10) + 0x220 =
    // 0x1F620, length 2.
    if (i + 1 < text.size() && isHigh(text[i]) && isLow(text[i + 1]))
        return {0x10000 + ((char32_t(text[i]) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00), 2};
    return {text[i], 1};
}

bool isBaseEmoji(char32_t c) {
    return (c >= 0x2600 && c <= 0x27BF) || (c >= 0x1F300 && c <= 0x1F77F) || (c >= 0x1F900 && c <= 0x1F9FF);
}
bool isRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }
bool isSkinTone(char32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }

// The length in units of the sequence starting at `i`, or 0.
size_t sequenceAt(std::u16string_view text, size_t i) {
    const auto [first, firstLength] = codePointAt(text, i);
    const size_t next = i + firstLength;
    const auto following = [&]() -> std::pair<char32_t, size_t> {
        // At the end of the text this answers code point 0, which matches none of the tests below,
        // so callers need no separate end check.
        return next < text.size() ? codePointAt(text, next) : std::pair<char32_t, size_t>{0, 0};
    };
    if (isRegionalIndicator(first)) {
        const auto [second, secondLength] = following();
        // A flag is two indicators of two units each, so 4. A lone indicator falls through and,
        // being outside the base ranges, gives 0.
        if (isRegionalIndicator(second)) return firstLength + secondLength;
    }
    if (!isBaseEmoji(first)) return 0;
    const auto [second, secondLength] = following();
    // A face with a skin tone gives 2 + 2 = 4 units, and U+2764 with U+FE0F gives 1 + 1 = 2. A
    // skin tone with no base before it lies in the base range itself and counts as a sequence of
    // its own.
    if (isSkinTone(second) || second == 0xFE0F) return firstLength + secondLength;
    return firstLength;
}

}  // namespace

const HVStickerDataManager& HVStickerDataManager::sharedInstance() {
    static const HVStickerDataManager instance;
    return instance;
}

HVStickerDataManager::HVStickerDataManager() {
    for (const char32_t c : kEmoji) {
        std::string utf8;
        appendUtf8(utf8, c);
        dataSource_.push_back(emojiText(utf8));
    }
    // Runs after the loop above because each image is decoded from its stored form.
    for (const auto& form : dataSource_) allEmojis_.push_back({emojiImage(form).value_or(""), form});
}

std::optional<std::string> emojiImage(std::string_view escaped) {
    std::u16string units;
    for (size_t i = 0; i < escaped.size(); ++i) {
        const auto byte = static_cast<unsigned char>(escaped[i]);
        if (byte >= 0x80) return std::nullopt;
        if (byte != '\\') {
            units += static_cast<char16_t>(byte);
            continue;
        }
        if (i + 1 < escaped.size() && escaped[i + 1] == '\\') {
            units += u'\\';
            ++i;
            continue;
        }
        if (i + 1 >= escaped.size() || escaped[i + 1] != 'u') return std::nullopt;
        // The check above proves that i + 1 is inside the text, so substr starts at its end at the
        // latest and cannot throw.
        const auto unit = hexUnit(escaped.substr(i + 2, 4));
        if (!unit) return std::nullopt;
        units += *unit;
        // Together with the loop's own step this passes the six characters of the escape.
        i += 5;
    }
    std::string out;
    // Pairing waits until all units are read, because the two halves of one character come from
    // two separate escapes.
    for (size_t i = 0; i < units.size();) {
        const auto [c, length] = codePointAt(units, i);
        if (c >= 0xD800 && c <= 0xDFFF) return std::nullopt;  // a lone surrogate
        appendUtf8(out, c);
        i += length;
    }
    return out;
}

std::string emojiText(std::string_view utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only begin overlong forms,
        // so none of them may lead.
        bool valid = lead < 0x80 || lead >= 0xC2;
        for (size_t k = 1; k < length && valid; ++k) {
            if (i + k >= utf8.size() || (static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80)
                valid = false;
            else
                c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        if (!valid || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = 0xFFFD;  // an invalid sequence: one byte taken
            i += 1;
        } else {
            i += length;
        }
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c < 0x10000) {
            appendEscapedUnit(out, static_cast<char16_t>(c));
        } else {
            // The reverse of codePointAt: 0x1F620 leaves v = 0xF620, whose upper bits 0x3D give
            // D83D and lower bits 0x220 give DE20.
            const char32_t v = c - 0x10000;
            appendEscapedUnit(out, static_cast<char16_t>(0xD800 + (v >> 10)));
            appendEscapedUnit(out, static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        }
    }
    return out;
}

size_t emojiDeleteLength(std::u16string_view text, size_t caret) {
    if (caret == 0) return 0;
    caret = std::min(caret, text.size());
    // Scans forward because sequence borders depend on what came before: in a run of regional
    // indicators only counting from the front tells which two form a flag. For "a" and a face with
    // the caret at 3, the scan steps 1, then finds 2 units ending at 3 and answers 2.
    for (size_t i = 0; i < caret;) {
        const size_t length = sequenceAt(text, i);
        if (length > 0 && i + length == caret) return length;
        i += length > 0 ? length : 1;
    }
    return 1;
}

}  // namespace hv
