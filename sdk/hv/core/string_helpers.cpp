// The SDK's text and device helpers.
#include "sdk/hv/core/string_helpers.h"

#include "platform/foundation/device_facts.h"
#include "platform/foundation/md5.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/secure_random.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>

namespace hv {
namespace {

constexpr const char* kResourceBundle = "DOZUV.bundle";
// Longer input cannot match the patterns; checking first also bounds the regex engine's work.
constexpr size_t kMaxTelephoneBytes = 16;
// Both limits count bytes, not characters.
constexpr size_t kMaxEmailBytes = 320;

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }
bool isBlankTabOrBreak(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Cuts both ends and leaves the inside alone. When every character is dropped the two indices meet
// and the result is "".
template <class Predicate>
std::string trimmed(std::string_view text, Predicate drop) {
    size_t start = 0, end = text.size();
    while (start < end && drop(text[start])) ++start;
    while (end > start && drop(text[end - 1])) --end;
    return std::string(text.substr(start, end - start));
}

// regex_match must consume the whole text, which is why the patterns below carry no anchors.
// Switching to a search would accept a number inside longer text.
bool fullMatch(std::string_view text, const std::regex& pattern) {
    return std::regex_match(text.begin(), text.end(), pattern);
}

// Rounds to the nearest whole number instead of truncating: 1.6 gives "2", so a timestamp may lie
// up to half a second ahead of the clock.
std::string formatRounded(double value) {
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.0f", value);
    return digits;
}

bool isNonEmptyFolder(const std::filesystem::path& folder) {
    std::error_code error;
    // The last test is needed because is_empty returns false when it fails, which would otherwise
    // pass for a folder with contents.
    return std::filesystem::is_directory(folder, error) && !std::filesystem::is_empty(folder, error) && !error;
}

}  // namespace

// Hashes only up to the first NUL, as a C string would be; a text without one is hashed whole.
std::string md5String(std::string_view text) { return platform::md5Hex(text.substr(0, text.find('\0'))); }

// Writes two lowercase digits per byte, high half first: 0x4F gives "4f". A length beyond the data
// is cut to the data.
std::string stringFromBytes(std::span<const std::uint8_t> bytes, std::int32_t length) {
    // Must come before the cast below, which would turn a negative length into a huge one.
    if (length <= 0) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    const size_t count = std::min(bytes.size(), static_cast<size_t>(length));
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0xF];
    }
    return text;
}

// The list names the characters kept as they are, and "~" is not among them. The bytes escaped are
// GB18030, so the result differs from the escaping in getWebViewURLArgument for text outside
// ASCII.
std::optional<std::string> urlEncodedString(std::string_view text) {
    return platform::percentEncodeGb18030(
        text, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._");
}

// Line breaks stay: " a\n" becomes "a\n" here, but "a" in the function below.
std::string trimmedWhitespaceString(std::string_view text) { return trimmed(text, isBlankOrTab); }

std::string trimmedWhitespaceAndNewlineString(std::string_view text) { return trimmed(text, isBlankTabOrBreak); }

// True for an empty text, and false for one holding a line break.
bool isEmptyOrWhitespace(std::string_view text) { return std::all_of(text.begin(), text.end(), isBlankOrTab); }

// One matching pattern is enough. The first four take 11-digit mobile numbers; the last takes a 0,
// an area code of two or three digits and 7 or 8 more, at most 12 digits. Blanks, dashes and a
// country prefix are refused.
bool isTelephone(std::string_view text) {
    static const std::regex kPatterns[] = {
        std::regex(R"(1(3[0-9]|5[0-35-9]|8[025-9])\d{8})"),
        std::regex(R"(1(34[0-8]|(3[5-9]|5[017-9]|8[278])\d)\d{7})"),
        std::regex(R"(1(3[0-2]|5[256]|8[56])\d{8})"),
        std::regex(R"(1((33|53|8[09])[0-9]|349)\d{7})"),
        std::regex(R"(0(10|2[0-5789]|\d{3})\d{7,8})"),
    };
    if (text.size() > kMaxTelephoneBytes) return false;
    return std::any_of(std::begin(kPatterns), std::end(kPatterns),
                       [&](const std::regex& pattern) { return fullMatch(text, pattern); });
}

bool isEmail(std::string_view text) {
    // Before the "@" comes a dotted or a quoted name; after it, a domain with at least one dot or
    // a bracketed IPv4 address. A bare host name does not match.
    static const std::regex kAddress(
        R"((?:[a-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\.[a-z0-9!#$%&'*+/=?^_`{|}~-]+)*)"
        R"(|"(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21\x23-\x5b\x5d-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])*"))"
        R"(@(?:(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?)"
        R"(|\[(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\]))");
    if (text.size() > kMaxEmailBytes) return false;
    std::string lower(text);
    // The pattern knows only lowercase letters. Lowering just A to Z by hand keeps the result
    // independent of the locale and leaves other bytes untouched.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : static_cast<char>(c); });
    return fullMatch(lower, kAddress);
}

// True means the text has an ASCII letter, an ASCII digit and 6 to 20 UTF-16 units, with no line
// break: "abc123" gives true, "abcdef" false. Callers must go by this, not by the name.
bool isWeakPswd(std::string_view text) {
    size_t units = 0;
    bool digit = false, letter = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\r') return false;
        // Continuation bytes are skipped so that a character is counted once, at its first byte.
        if ((c & 0xC0) == 0x80) continue;
        // A character of four UTF-8 bytes is two UTF-16 units.
        units += c >= 0xF0 ? 2 : 1;
        digit = digit || (c >= '0' && c <= '9');
        letter = letter || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    // Line separators end a match as line breaks do.
    if (text.find("\xE2\x80\xA8") != std::string_view::npos || text.find("\xE2\x80\xA9") != std::string_view::npos)
        return false;
    return digit && letter && units >= 6 && units <= 20;
}

bool isSignWithUserName(std::string_view sign, std::string_view userName, std::string_view appKey,
                        std::string_view sinceTime) {
    // The field names, their order and the unescaped values must stay identical to those in
    // getWebViewURLArgument, or its signatures stop matching. The comparison is exact, including
    // letter case.
    return sign == md5String("username=" + std::string(userName) + "&appkey=" + std::string(appKey) +
                             "&logintime=" + std::string(sinceTime));
}

bool isURL(std::string_view text) {
    const size_t separator = text.find("://");
    if (separator == 0 || separator == std::string_view::npos) return false;
    const auto asciiLetter = [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(separator), asciiLetter)) return false;
    return std::none_of(text.begin() + static_cast<std::ptrdiff_t>(separator) + 3, text.end(), [](unsigned char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    });
}

// Looks at the characters, not at the number's form: "1.2.3" passes and "-5" does not, so a true
// result does not promise that the text converts to a number.
bool isNumber(const std::optional<std::string>& text) {
    if (!text || text->empty()) return false;
    return std::all_of(text->begin(), text->end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

std::string getWebViewURLArgument(ShareVale& vale, std::string_view appKey, const platform::WallClock& clock) {
    const std::string user = vale.userName().value_or("");
    const std::string game = vale.gameID().value_or("");
    const std::string sid = vale.sid().value_or("");
    // Taken once, because the same text goes into both the signature and "logintime"; a second
    // clock reading could differ between them.
    const std::string time = formatRounded(clock.nowSeconds());
    // Signed over the raw user name, while the query carries the escaped one, so the receiver has
    // to unescape before it checks. The key goes into the hash only and never into the query.
    const std::string sign = md5String("username=" + user + "&appkey=" + std::string(appKey) + "&logintime=" + time);
    const auto escape = [](const std::string& value) { return platform::percentEncode(value, platform::PercentSet::Unreserved); };
    return "?gid=" + escape(game) + "&gameid=" + escape(game) + "&sid=" + escape(sid) + "&username=" + escape(user) +
           "&logintime=" + time + "&sign=" + sign + "&device=ios";
}

std::string getBundlePath(const std::string& mainBundle) {
    const std::filesystem::path resources = std::filesystem::path(mainBundle) / kResourceBundle;
    // An empty resource folder counts as absent, and the main bundle is used in its place.
    return isNonEmptyFolder(resources) ? resources.string() : mainBundle;
}

// The result is relative to the main bundle, unlike the path from getBundlePath, and the folder
// only has to exist: "a.png" becomes "DOZUV.bundle/a.png".
std::string getImagePath(std::string_view name, const std::string& mainBundle) {
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::path(mainBundle) / kResourceBundle, error))
        return std::string(kResourceBundle) + "/" + std::string(name);
    return std::string(name);
}

std::string getOrderNumber(const platform::WallClock& clock, std::uint32_t random) {
    const std::uint32_t remainder = (random + 1000u) % 10000u;  // unsigned arithmetic wraps at 2^32
    return formatRounded(clock.nowSeconds() * 1000.0) + std::to_string(remainder);
}

std::string getOrderNumber(const platform::WallClock& clock) {
    // When no random number can be had, 0 stands in, the suffix is "1000", and only the clock
    // tells two orders apart.
    return getOrderNumber(clock, platform::secureRandomUInt32().value_or(0));
}

std::string getNowTimeTimestamp(const platform::WallClock& clock) { return formatRounded(clock.nowSeconds()); }

// Prefix tests cover whole families, and exact ones split a family into its models. An identifier
// not listed comes back unchanged, so the result is empty only for an empty input.
std::string deviceModelName(std::string_view machine) {
    if (machine.starts_with("iPhone3")) return "iPhone 4";
    if (machine == "iPhone4,1") return "iPhone 4S";
    if (machine == "iPhone5,1" || machine == "iPhone5,2") return "iPhone 5";
    if (machine == "iPhone5,3" || machine == "iPhone5,4") return "iPhone 5C";
    if (machine.starts_with("iPhone6")) return "iPhone 5S";
    if (machine == "iPhone7,1") return "iPhone 6 Plus";
    if (machine == "iPhone7,2") return "iPhone 6";
    if (machine == "i386" || machine == "x86_64") return "Simulator";
    return std::string(machine);
}

std::string devicePlatform() { return deviceModelName(platform::readDeviceFacts().machine); }

}  // namespace hv
