// Stateless helpers the props-mall SDK shares: blank tests, JSON text, the game id, the random
// number and digest of request signs, device facts and time stamps, and text tests.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {
class WallClock;
}

namespace gx {

// Blank dictionaries and lists: none, null, another type, or empty.
bool isBlankDictionary(const nlohmann::json* value);
bool isBlankArr(const nlohmann::json* value);
// None, null, a non-text, "", "NULL", "(null)", or only white space and line breaks.
bool isBlankString(const nlohmann::json* value);
bool isBlankString(std::string_view text);

// The text parsed as JSON, whatever its kind; none when it does not parse.
std::optional<nlohmann::json> jsonWithString(std::string_view text);

// The 29 ASCII characters of a query's delimiters and space become %XX; the rest stays.
std::string urlEncodeStr(std::string_view text);
// A character of three UTF-8 bytes (U+0800 to U+FFFF).
bool isHasChineseChar(std::string_view utf8);

// `game_id` of the property list file as text; empty when the file or key is missing or blank.
std::string gameIdFromPropertyList(const std::filesystem::path& file);

// Five decimal digits, 10000 to 99999, from the system's cryptographic generator.
std::string randomStr();
// 32 lowercase hexadecimal digits of the MD5 of the UTF-8 bytes.
std::string md5Text(std::string_view text);

// Whole seconds since 1970 on the clock, in decimal.
std::string nowTimestamp(const platform::WallClock& clock);
// The display name of a machine identifier; an unknown identifier as it is.
std::string deviceModelName(std::string_view machine);
// The display name of this machine.
std::string currentDeviceModel();
// The app's system version setting (e.g. "13.0").
std::string deviceSystemVersion();
// "x86", "arm", "x86_64", "arm64" by the machine, else "unkown".
std::string cpuTypeOf(std::string_view machine);
std::string deviceCpuType();

// Every "\r\n" made "\n", then white space and line breaks cut from both ends.
std::string trim(std::string_view text);
// None, null, a non-text that is not a number, or a text empty after trim; a number is not empty.
bool isEmptyValue(const nlohmann::json* value);
// YES for null and blank text, NO for every other value: the reading the dictionary getters need.
bool isValidObject(const nlohmann::json* value);
// A number's decimal text, a text itself, anything else "".
std::string safeString(const nlohmann::json* value);

// The text with every listed piece removed.
std::string deleteSpecialCharacters(std::string_view text, std::span<const std::string> pieces);
std::string removeSubString(std::string_view text, std::string_view piece);
bool isValidEmail(std::string_view text);
// Keeps the "[a-zA-z]" scheme class (A to z, brackets and carets included).
bool isValidUrl(std::string_view text);
// Each UTF-16 unit above 127 counts 2, others 1; the sum halved and rounded up.
std::size_t unicodeLengthOfString(std::string_view utf8);

}  // namespace gx
