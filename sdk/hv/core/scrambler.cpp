// The scrambled, gzip-compressed body of the account server's core requests and replies.
#include "sdk/hv/core/scrambler.h"

#include "sdk/hv/core/reply_json.h"
#include "sdk/hv/core/reply_values.h"

#include "platform/foundation/base64.h"
#include "platform/foundation/gzip.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace hv {
namespace {

// Bytes of the UTF-8 character that starts at `at`.
size_t characterLength(std::string_view text, size_t at) {
    size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    return end - at;
}

}  // namespace

// With the key entry "0" (code 48), the text "A" (code 65) becomes "x113y". The position, not the
// character, picks the key entry, so line breaks in the text use up entries too, and both
// directions must count positions alike.
std::string scrambleText(std::string_view base64, const KeyTable& keys) {
    std::string text = "x";
    // The sum of two bytes is at most 510, so three digits and a separator per character, plus the
    // two wrapping characters, fit without a second allocation.
    text.reserve(base64.size() * 4 + 2);
    for (size_t i = 0; i < base64.size(); ++i) {
        if (i > 0) text += '_';
        text += std::to_string(static_cast<unsigned char>(base64[i]) + static_cast<unsigned char>(keys[i % 64]));
    }
    text += 'y';
    return text;
}

std::optional<std::string> unscrambleText(std::string_view text, const KeyTable& keys) {
    if (text.empty()) return std::nullopt;
    // The wrapping characters are dropped unseen.
    const size_t first = characterLength(text, 0);
    // A single character would serve as both wrappers, so at least two are needed.
    if (first >= text.size()) return std::nullopt;
    // Steps back over UTF-8 continuation bytes, so a last character of several bytes is dropped
    // whole.
    size_t last = text.size() - 1;
    while (last > first && (static_cast<unsigned char>(text[last]) & 0xC0) == 0x80) --last;
    const std::string_view inner = text.substr(first, last - first);

    std::string base64;
    base64.reserve(inner.size() / 3 + 1);
    size_t index = 0;
    for (size_t start = 0;; ++index) {
        const size_t end = std::min(inner.find('_', start), inner.size());
        // 113 under the key entry "0" gives 65, "A". An empty piece counts as 0 and goes negative
        // under a printable key entry; the mask turns -48 into 65488, which the next check
        // refuses.
        const std::int64_t unit =
            (leadingInteger(inner.substr(start, end - start)) - static_cast<unsigned char>(keys[index % 64])) & 0xFFFF;
        // Nothing outside ASCII belongs to Base64; strict decoding would refuse it anyway.
        if (unit > 0x7F) return std::nullopt;
        base64 += static_cast<char>(unit);
        // Tested after the piece is read, so the last number, which no "_" follows, is still
        // decoded.
        if (end == inner.size()) break;
        start = end + 1;
    }
    return base64;
}

std::optional<std::vector<std::uint8_t>> encodeBody(const nlohmann::json& value, const KeyTable& keys,
                                                    const LogHook& log) {
    std::string json;
    // dump() throws on a string that is not UTF-8; caught here, it reaches the caller as none.
    try {
        json = value.dump();
    } catch (const nlohmann::json::exception& error) {
        if (log) log(std::string("JSON序列化失败----") + error.what());
        return std::nullopt;
    }
    const std::string text = scrambleText(platform::base64EncodeLines(std::span(
                                              reinterpret_cast<const std::uint8_t*>(json.data()), json.size())),
                                          keys);
    platform::GzipResult zipped =
        platform::gzipCompress(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (!zipped.ok) {
        if (log) log("gzip compression failed: " + zipped.error);
        return std::nullopt;
    }
    // The bytes are a member of a local, which a plain return would copy; hence the explicit move.
    return std::move(zipped.bytes);
}

// Undoes encodeBody's steps in reverse, each stage ending in none when it fails. Only the JSON
// parser is given the log, so the earlier stages fail silently.
std::optional<nlohmann::json> decodeBody(std::span<const std::uint8_t> body, const KeyTable& keys,
                                         const LogHook& log) {
    const platform::GzipResult plain = platform::gzipDecompress(body);
    if (!plain.ok) return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(plain.bytes.data()), plain.bytes.size());
    // Checked before unscrambling, because unscrambleText finds the wrapping characters by their
    // UTF-8 bytes.
    if (text.empty() || !isValidUtf8(text)) return std::nullopt;
    const std::optional<std::string> base64 = unscrambleText(text, keys);
    if (!base64) return std::nullopt;
    const auto bytes = platform::base64DecodeStrict(*base64);
    if (!bytes) return std::nullopt;
    const std::string_view json(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (!isValidUtf8(json)) return std::nullopt;
    return parseReplyJson(json, log);
}

}  // namespace hv
