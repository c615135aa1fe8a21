// Header list parsing, sidecar text and the value readers of the cache's freshness test.
#include "engine/services/network/http_response_header.h"

#include <curl/curl.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace larch {
namespace {

// Keeps response headers as an ordered list of name and value pairs and converts it to and from
// the sidecar text. Lines enter through addLine or parse, are changed by set, append and merge,
// and leave through serialize or toJson. The typed readers look a name up with find or get at each
// call and parse the text then, so nothing is cached and a change shows at once. Names compare
// without case, and a lookup sees the first match only. The free functions supply trimming, number
// parsing and text conversion.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The result is a view into the caller's text and is empty when the text is all blanks.
std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes from 0x80 up would be where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The size test must come first: std::equal is given no end for b and would read past a
    // shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

namespace {

// Walks the text one character at a time, taking the number of continuation bytes from the lead
// byte and rebuilding the code point to check its range. Empty text passes.
bool isUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t point = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // 0xC0 and 0xC1 could only start overlong two-byte forms, so leaving them out here is why
        // the range test below needs no case for one extra byte.
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            point = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            point = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            point = lead & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra, so a sequence cut off by the end of the
        // text is refused before it is read.
        if (i + extra >= text.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            point = (point << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and points past U+10FFFF are not UTF-8.
        if ((extra == 2 && point < 0x800) || (extra == 3 && (point < 0x10000 || point > 0x10FFFF)) ||
            (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

std::string headerValueText(std::string_view bytes) {
    // The choice is made for the whole value: one invalid sequence makes every byte from 0x80 up
    // read as Latin-1, even those that formed valid UTF-8.
    if (isUtf8(bytes)) return std::string(bytes);
    std::string text;
    // Twice the size is the worst case, as a Latin-1 byte becomes at most two bytes.
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text += c;
        } else {
            // The top two bits go into the lead byte and the low six into the next: 0xE9 becomes
            // C3 A9.
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

int64_t parseDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // Saturate rather than overflow: a server can send any number of digits.
        value = value > (INT64_MAX - digit) / 10 ? INT64_MAX : value * 10 + digit;
    }
    // The value is at most INT64_MAX, so the negation cannot overflow.
    return negative ? -value : value;
}

CacheControl parseCacheControl(std::string_view value) {
    CacheControl result;
    size_t start = 0;
    // The bound includes value.size(), so the part after a trailing comma gets a pass too; it is
    // empty and matches no name. After the last part, start is size + 1 and the loop ends.
    while (start <= value.size()) {
        size_t comma = value.find(',', start);
        if (comma == std::string_view::npos) comma = value.size();
        const std::string_view part = trim(value.substr(start, comma - start));
        const size_t equals = part.find('=');
        std::string_view name = part.substr(0, equals);
        while (!name.empty() && isBlank(name.back())) name.remove_suffix(1);
        if (equalsIgnoringCase(name, "no-cache")) {
            result.flags |= CacheControl::kNoCache;
        } else if (equalsIgnoringCase(name, "no-store")) {
            result.flags |= CacheControl::kNoStore;
        } else if (equalsIgnoringCase(name, "must-revalidate")) {
            // A max-age without "=" sets no flag, so isFresh goes on to its other tests instead of
            // taking a lifetime of 0.
            result.flags |= CacheControl::kMustRevalidate;
        } else if (equalsIgnoringCase(name, "max-age") && equals != std::string_view::npos) {
            result.flags |= CacheControl::kMaxAge;
            const size_t digits = name.size() + 1;
            const int64_t seconds = digits < part.size() ? parseDecimal(part.substr(digits)) : 0;
            // A negative count becomes 0 and a huge one INT_MAX.
            result.maxAge = std::clamp<int64_t>(seconds, 0, INT_MAX);
        }
        start = comma + 1;
    }
    return result;
}

void HttpResponseHeader::addLine(std::string_view line) {
    // Only the first colon splits, so values with colons of their own, such as times and URLs,
    // stay whole.
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    // Appends without looking for the name, so a repeated header gives several pairs; append joins
    // them instead.
    pairs_.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
}

void HttpResponseHeader::parse(std::string_view text) {
    pairs_.clear();
    size_t start = 0;
    while (start < text.size()) {
        const size_t cr = text.find('\r', start);
        // A last line without "\r" is dropped: "A: 1\r\nB: 2" yields only A.
        if (cr == std::string_view::npos) break;
        if (cr > start) addLine(text.substr(start, cr - start));
        // Steps over "\r" and the byte after it, taken to be "\n" without a check. The result may
        // lie past the end, which the loop condition handles.
        start = cr + 2;
    }
}

// The pointer goes into pairs_, so do not keep it across a call that changes the list.
const HttpResponseHeader::Pair* HttpResponseHeader::find(std::string_view name) const {
    for (const Pair& pair : pairs_) {
        if (equalsIgnoringCase(pair.first, name)) return &pair;
    }
    return nullptr;
}

std::string HttpResponseHeader::get(std::string_view name, bool lowerCase) const {
    const Pair* pair = find(name);
    // A missing header and one with an empty value both read as ""; callers that must tell them
    // apart use find.
    if (!pair) return {};
    return lowerCase ? lowered(pair->second) : pair->second;
}

void HttpResponseHeader::set(std::string_view name, std::optional<std::string_view> value) {
    const auto match = std::find_if(pairs_.begin(), pairs_.end(),
                                    [&](const Pair& pair) { return equalsIgnoringCase(pair.first, name); });
    if (match != pairs_.end()) {
        if (value) {
            match->second = *value;
        } else {
            // Erases the first match only, so a later pair of the same name becomes the one that
            // find returns.
            pairs_.erase(match);
        }
    } else if (value) {
        pairs_.emplace_back(name, *value);
    }
}

void HttpResponseHeader::append(std::string_view name, std::string_view value) {
    name = trim(name);
    value = trim(value);
    const auto match = std::find_if(pairs_.begin(), pairs_.end(),
                                    [&](const Pair& pair) { return equalsIgnoringCase(pair.first, name); });
    // The first value sets the pair and later ones extend it: "a" then "b" reads "a, b".
    if (match == pairs_.end()) {
        pairs_.emplace_back(name, value);
        return;
    }
    match->second += ", ";
    match->second += value;
}

void HttpResponseHeader::merge(const HttpResponseHeader& other) {
    // Goes through set, so values are replaced, not joined. A name that other holds twice ends up
    // with its last value.
    for (const Pair& pair : other.pairs_) set(pair.first, pair.second);
}

std::string HttpResponseHeader::serialize() const {
    std::string text;
    // Writes the form that parse reads back, in list order. Values must not contain "\r", which
    // would end the line early there.
    for (const Pair& pair : pairs_) {
        text += pair.first;
        text += ": ";
        text += pair.second;
        text += "\r\n";
    }
    return text;
}

std::string HttpResponseHeader::toJson() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const Pair& pair : pairs_) {
        // The cache's own bookkeeping stays in the sidecar; whoever reads the JSON is shown only
        // what the server sent.
        if (startsWithIgnoringCase(pair.first, "Larch-")) continue;
        // Names and values are passed on without a UTF-8 check, so bytes should go through
        // headerValueText before they are stored. A name held twice gives the key twice.
        writer.Key(pair.first.data(), static_cast<rapidjson::SizeType>(pair.first.size()));
        writer.String(pair.second.data(), static_cast<rapidjson::SizeType>(pair.second.size()));
    }
    writer.EndObject();
    return {buffer.GetString(), buffer.GetSize()};
}

long HttpResponseHeader::getResponseCode() const {
    const std::string value = get("Larch-Response-Code");
    if (value.empty()) return 200;
    // Where long has 32 bits the clamp keeps a large number from wrapping. Text without digits
    // gives 0, not 200.
    return static_cast<long>(std::clamp<int64_t>(parseDecimal(value), LONG_MIN, LONG_MAX));
}

std::string HttpResponseHeader::getStatusText() const {
    // Uses find rather than get so that a phrase stored as empty comes back empty and only a
    // missing one reads "OK".
    const Pair* stored = find("Larch-Status-Text");
    return stored ? stored->second : std::string("OK");
}

void HttpResponseHeader::setStatusText(std::string_view text) {
    // The sidecar's lines end at CR and lose blanks at their ends: such a phrase would come back
    // otherwise than it went, and reads as a copy's default instead.
    const bool keeps = text.find_first_of("\r\n") == std::string_view::npos && trim(text) == text;
    set("Larch-Status-Text", keeps ? text : std::string_view("OK"));
}

std::optional<int64_t> HttpResponseHeader::getTime(std::string_view name) const {
    const std::string value = get(name);
    if (value.empty()) return std::nullopt;
    const time_t seconds = curl_getdate(value.c_str(), nullptr);
    // curl_getdate returns -1 for a date it cannot parse.
    if (seconds == -1) return std::nullopt;
    return static_cast<int64_t>(seconds);
}

std::optional<int64_t> HttpResponseHeader::getNumber(std::string_view name) const {
    const std::string value = get(name);
    if (value.empty()) return std::nullopt;
    // Text without digits gives 0 rather than nullopt, so a caller that needs a real time must
    // also test for a positive value, as savedTime does.
    return parseDecimal(value);
}

std::optional<int64_t> HttpResponseHeader::getSaveTime() const { return getNumber("Larch-Save-Time"); }

std::optional<int64_t> HttpResponseHeader::getResponseTime() const {
    return getNumber("Larch-Response-Time");
}

CacheControl HttpResponseHeader::getCacheControl() const {
    const std::string cacheControl = get("cache-control", true);
    if (!cacheControl.empty()) {
        CacheControl result = parseCacheControl(cacheControl);
        result.present = true;
        return result;
    }
    CacheControl result;
    const std::string pragma = get("pragma");
    if (equalsIgnoringCase(pragma, "no-cache")) result.flags |= CacheControl::kPragmaNoCache;
    result.present = !pragma.empty();
    return result;
}

std::string HttpResponseHeader::getCharset() const {
    const std::string contentType = get("content-type");
    size_t start = contentType.find(';');
    // Each pass takes the text between two semicolons, so the media type before the first is
    // skipped. For "text/html; charset=UTF-8" the one parameter is " charset=UTF-8" and the result
    // "UTF-8", its case kept.
    while (start != std::string::npos) {
        const size_t next = contentType.find(';', start + 1);
        const std::string_view parameter =
            std::string_view(contentType).substr(start + 1, next == std::string::npos ? std::string::npos : next - start - 1);
        const size_t equals = parameter.find('=');
        if (equals != std::string_view::npos && equalsIgnoringCase(trim(parameter.substr(0, equals)), "charset")) {
            // Copied into a string because the parameter is a view of the local contentType.
            return std::string(trim(parameter.substr(equals + 1)));
        }
        start = next;
    }
    return {};
}

}  // namespace larch
