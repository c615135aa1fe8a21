// The props-mall SDK's shared text, JSON, digest and device helpers.
#include "sdk/gx/core/data_format.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/device_facts.h"
#include "platform/foundation/md5.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/secure_random.h"
#include "platform/foundation/untrusted_json.h"
#include "platform/foundation/value_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <regex>
#include <utility>

namespace gx {
namespace {

// Gives the SDK independent helpers that classify and clean text and JSON values, escape and
// validate strings, and describe the device. They need no set-up or call order and share only
// constant tables and compiled patterns. Two notions of emptiness live side by side: the isBlank
// group also treats "NULL" and "(null)" as blank and any value of the wrong type as missing, while
// isEmptyValue accepts numbers as filled and judges text after trim. Code that measures or
// inspects characters goes through one UTF-8 walker, forEachCodePoint.
bool isSpaceOrBreak(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

struct ModelRow {
    std::string_view machine;
    std::string_view name;
};

// The size has to match the number of rows. Too small fails to compile; too large adds rows with
// empty views, and an empty machine name would then match one of them.
constexpr std::array<ModelRow, 79> kModels{{
    {"iPhone3,1", "iPhone 4"}, {"iPhone3,2", "iPhone 4"}, {"iPhone3,3", "iPhone 4"},
    {"iPhone4,1", "iPhone 4S"}, {"iPhone5,1", "iPhone 5 (GSM)"}, {"iPhone5,2", "iPhone 5 (GSM+CDMA)"},
    {"iPhone5,3", "iPhone 5c (GSM)"}, {"iPhone5,4", "iPhone 5c (GSM+CDMA)"}, {"iPhone6,1", "iPhone 5s (GSM)"},
    {"iPhone6,2", "iPhone 5s (GSM+CDMA)"}, {"iPhone7,1", "iPhone 6 Plus"}, {"iPhone7,2", "iPhone 6"},
    {"iPhone8,1", "iPhone 6s"}, {"iPhone8,2", "iPhone 6s Plus"}, {"iPhone8,4", "iPhone SE"},
    {"iPhone9,1", "iPhone 7"}, {"iPhone9,2", "iPhone 7 Plus"}, {"iPhone9,3", "iPhone 7"},
    {"iPhone9,4", "iPhone 7 Plus"}, {"iPhone10,1", "iPhone_8"}, {"iPhone10,4", "iPhone_8"},
    {"iPhone10,2", "iPhone_8_Plus"}, {"iPhone10,5", "iPhone_8_Plus"}, {"iPhone10,3", "iPhone X"},
    {"iPhone10,6", "iPhone X"}, {"iPhone11,8", "iPhone XR"}, {"iPhone11,2", "iPhone XS"},
    {"iPhone11,6", "iPhone XS Max"}, {"iPhone11,4", "iPhone XS Max"}, {"iPhone12,1", "iPhone 11"},
    {"iPhone12,3", "iPhone 11 Pro"}, {"iPhone12,5", "iPhone 11 Pro Max"}, {"iPhone12,8", "iPhone SE2"},
    {"iPhone13,1", "iPhone 12 mini"}, {"iPhone13,2", "iPhone 12"}, {"iPhone13,3", "iPhone 12 Pro"},
    {"iPhone13,4", "iPhone 12 Pro Max"}, {"iPod1,1", "iPod Touch (1 Gen)"}, {"iPod2,1", "iPod Touch (2 Gen)"},
    {"iPod3,1", "iPod Touch (3 Gen)"}, {"iPod4,1", "iPod Touch (4 Gen)"}, {"iPod5,1", "iPod Touch (5 Gen)"},
    {"iPad1,1", "iPad"}, {"iPad1,2", "iPad 3G"}, {"iPad2,1", "iPad 2 (WiFi)"}, {"iPad2,2", "iPad 2"},
    {"iPad2,3", "iPad 2 (CDMA)"}, {"iPad2,4", "iPad 2"}, {"iPad2,5", "iPad Mini (WiFi)"}, {"iPad2,6", "iPad Mini"},
    {"iPad2,7", "iPad Mini (GSM+CDMA)"}, {"iPad3,1", "iPad 3 (WiFi)"}, {"iPad3,2", "iPad 3 (GSM+CDMA)"},
    {"iPad3,3", "iPad 3"}, {"iPad3,4", "iPad 4 (WiFi)"}, {"iPad3,5", "iPad 4"}, {"iPad3,6", "iPad 4 (GSM+CDMA)"},
    {"iPad4,1", "iPad Air (WiFi)"}, {"iPad4,2", "iPad Air (Cellular)"}, {"iPad4,4", "iPad Mini 2 (WiFi)"},
    {"iPad4,5", "iPad Mini 2 (Cellular)"}, {"iPad4,6", "iPad Mini 2"}, {"iPad4,7", "iPad Mini 3"},
    {"iPad4,8", "iPad Mini 3"}, {"iPad4,9", "iPad Mini 3"}, {"iPad5,1", "iPad Mini 4 (WiFi)"},
    {"iPad5,2", "iPad Mini 4 (LTE)"}, {"iPad5,3", "iPad Air 2"}, {"iPad5,4", "iPad Air 2"},
    {"iPad6,3", "iPad Pro 9.7"}, {"iPad6,4", "iPad Pro 9.7"}, {"iPad6,7", "iPad Pro 12.9"},
    {"iPad6,8", "iPad Pro 12.9"}, {"AppleTV2,1", "Apple TV 2"}, {"AppleTV3,1", "Apple TV 3"},
    {"AppleTV3,2", "Apple TV 3"}, {"AppleTV5,3", "Apple TV 4"}, {"i386", "Simulator"}, {"x86_64", "Simulator"},
}};

// The code points of UTF-8 text; a bad byte stands for itself.
template <class Visit>
void forEachCodePoint(std::string_view text, Visit visit) {
    // The loop header has no step because each character advances by its own length.
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the length: 0xE4 >> 4 is 14, so three bytes. A stray
        // continuation byte matches no pattern and counts as one.
        const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // A sequence cut off by the end of the text must not be read past it; its lead byte is
        // visited alone and the walk goes on with the next byte.
        if (i + length > text.size()) {
            visit(static_cast<char32_t>(c));
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload, 0x0F for three bytes. E4 B8 AD starts with 4,
        // becomes 0x138 and then 0x4E2D, six bits per further byte.
        char32_t point = length == 1 ? c : c & (0x7F >> length);
        for (int k = 1; k < length; ++k) point = point << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        visit(point);
        i += length;
    }
}

}  // namespace

// A wrong type counts as blank, so false means a non-empty object that can be used without further
// checks.
bool isBlankDictionary(const nlohmann::json* value) { return !value || !value->is_object() || value->empty(); }
bool isBlankArr(const nlohmann::json* value) { return !value || !value->is_array() || value->empty(); }

bool isBlankString(std::string_view text) {
    // These two spellings are matched exactly: "null" in lower case or " (null)" with a space is
    // not blank.
    if (text.empty() || text == "NULL" || text == "(null)") return true;
    return std::all_of(text.begin(), text.end(), [](char c) { return isSpaceOrBreak(static_cast<unsigned char>(c)); });
}

// Only strings can be non-blank here; the number 5 is reported as blank, though safeString would
// give its text.
bool isBlankString(const nlohmann::json* value) {
    if (!value || !value->is_string()) return true;
    return isBlankString(value->get_ref<const std::string&>());
}

std::optional<nlohmann::json> jsonWithString(std::string_view text) { return platform::parseUntrustedJson(text); }

std::string urlEncodeStr(std::string_view text) {
    // Only these characters are escaped; letters, digits, "-", "_", "." and all UTF-8 bytes above
    // ASCII pass unchanged. As "%" is in the set, text must be encoded only once: "%20" would
    // become "%2520".
    static constexpr std::string_view kEscaped = "?!@#$^&%*+,:;='\"`<>()[]{}/\\| ";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (kEscaped.find(c) == std::string_view::npos) {
            out += c;
        } else {
            out += '%';
            out += kHex[static_cast<unsigned char>(c) >> 4];
            out += kHex[static_cast<unsigned char>(c) & 15];
        }
    }
    return out;
}

bool isHasChineseChar(std::string_view utf8) {
    bool found = false;
    // Tests a wide range, not Chinese alone: "€" (U+20AC) counts, while "é" (U+00E9) and emoji
    // above U+FFFF do not.
    forEachCodePoint(utf8, [&](char32_t point) { found = found || (point >= 0x800 && point <= 0xFFFF); });
    return found;
}

// Every failure gives an empty text: an unreadable file, a list that is no dictionary, a missing,
// nested or blank game_id. A plain value that is not a string is converted to text.
std::string gameIdFromPropertyList(const std::filesystem::path& file) {
    const auto list = platform::readPropertyListFile(file);
    if (!list || !list->is_object()) return {};
    const auto found = list->find("game_id");
    if (found == list->end() || found->is_structured()) return {};
    const std::string text = found->is_null() ? std::string() : platform::textOfValue(&*found);
    return isBlankString(text) ? std::string() : text;
}

std::string randomStr() {
    if (const auto value = platform::secureRandomInRange(10000, 99999)) return std::to_string(*value);
    // Used only when the secure source gives no value. The remainder runs from 0 to 89999, so the
    // result keeps five digits, 10000 to 99999.
    std::random_device device;
    return std::to_string(10000 + device() % 90000);
}

std::string md5Text(std::string_view text) { return platform::md5Hex(text); }

std::string nowTimestamp(const platform::WallClock& clock) {
    return std::to_string(static_cast<long long>(std::floor(clock.nowSeconds())));
}

std::string deviceModelName(std::string_view machine) {
    for (const ModelRow& row : kModels)
        if (row.machine == machine) return std::string(row.name);
    // An identifier missing from the table is returned as it is, so callers get a usable name for
    // newer devices too.
    return std::string(machine);
}

std::string currentDeviceModel() { return deviceModelName(platform::readDeviceFacts().machine); }

std::string deviceSystemVersion() { return platform::readDeviceFacts().appSystemVersion; }

std::string cpuTypeOf(std::string_view machine) {
    if (machine == "x86_64") return "x86_64";
    // The exact 64-bit names have to be tested before the "arm" prefix below, or "arm64" would end
    // up as "arm". A name such as "armv7l" does reach the prefix test.
    if (machine == "aarch64" || machine == "arm64") return "arm64";
    if (machine == "i386" || machine == "i486" || machine == "i586" || machine == "i686") return "x86";
    if (machine.starts_with("arm")) return "arm";
    return "unkown";
}

std::string deviceCpuType() { return cpuTypeOf(platform::readDeviceFacts().machine); }

std::string trim(std::string_view text) {
    std::string joined;
    joined.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops the CR of each CR LF pair anywhere in the text, not just at the ends; a lone CR
        // inside stays. So " a\r\nb \n" becomes "a\nb" once the ends are cut.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        joined += text[i];
    }
    // Both ends are cut on the joined text. If it is all white space, begin meets end and the
    // result is empty.
    std::size_t begin = 0;
    std::size_t end = joined.size();
    while (begin < end && isSpaceOrBreak(static_cast<unsigned char>(joined[begin]))) ++begin;
    while (end > begin && isSpaceOrBreak(static_cast<unsigned char>(joined[end - 1]))) --end;
    return joined.substr(begin, end - begin);
}

// Numbers count as filled, even 0. Booleans, arrays and objects count as empty whatever they hold.
bool isEmptyValue(const nlohmann::json* value) {
    if (!value || value->is_null()) return true;
    if (value->is_number()) return false;
    if (!value->is_string()) return true;
    return trim(value->get_ref<const std::string&>()).empty();
}

// True for a JSON null and for text that trims to nothing, false for a missing value. Other types,
// numbers included, give false.
bool isValidObject(const nlohmann::json* value) {
    if (!value) return false;
    if (value->is_null()) return true;
    return value->is_string() && trim(value->get_ref<const std::string&>()).empty();
}

std::string safeString(const nlohmann::json* value) {
    // Booleans, nulls, arrays and objects give an empty text, as does a missing value.
    if (!value || !(value->is_number() || value->is_string())) return {};
    return platform::textOfValue(value);
}

std::string deleteSpecialCharacters(std::string_view text, std::span<const std::string> pieces) {
    std::string out(text);
    for (const std::string& piece : pieces) {
        // An empty piece would be found at every position without removing anything, and the loop
        // below would never end.
        if (piece.empty()) continue;
        // The search resumes where the cut was made, so a match formed across the cut stays:
        // removing "ab" from "aabb" leaves "ab". Pieces are applied in order, each on the result
        // of the one before.
        for (std::size_t at = out.find(piece); at != std::string::npos; at = out.find(piece, at)) out.erase(at, piece.size());
    }
    return out;
}

std::string removeSubString(std::string_view text, std::string_view piece) {
    std::string out(text);
    if (piece.empty()) return out;
    // Removes the first occurrence only, unlike deleteSpecialCharacters.
    if (const auto at = out.find(piece); at != std::string::npos) out.erase(at, piece.size());
    return out;
}

bool isValidEmail(std::string_view text) {
    static const std::regex pattern(R"([A-Z0-9a-z\._%+-]+@([A-Za-z0-9-]+\.)+[A-Za-z]{2,4})");
    return std::regex_match(text.begin(), text.end(), pattern);
}

bool isValidUrl(std::string_view text) {
    static const std::regex pattern(R"([a-zA-z]+://[^\s]*)");
    return std::regex_match(text.begin(), text.end(), pattern);
}

std::size_t unicodeLengthOfString(std::string_view utf8) {
    std::size_t units = 0;
    // Counts half-widths: ASCII is 1, other characters up to U+FFFF are 2, higher ones 4. "ab中"
    // makes 4.
    forEachCodePoint(utf8, [&](char32_t point) { units += point > 0xFFFF ? 4 : point > 127 ? 2 : 1; });
    // Halves the sum and rounds up, so a single ASCII letter still has length 1 and "ab中" has
    // length 2.
    return (units + 1) / 2;
}

}  // namespace gx
