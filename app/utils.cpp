// The shell's utilities over the platform's Base64, MD5, percent-escaping and device facts.
#include "app/utils.h"

#include "app/json.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/device_facts.h"
#include "platform/foundation/md5.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/value_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace app {

// Builds the device record and supplies the shell's text helpers. bundleInfoOf and
// deviceInfoSourceFor gather the facts in a DeviceInfoSource, which getDeviceInfoDict turns into
// JSON and getDeviceInfo into text. decodeBase64 relies on isUtf8 to refuse bytes that are not
// text, and MD5FromDict sorts, joins and escapes a dictionary before hashing it. Nothing here
// keeps state of its own, though random advances the C library's shared rand sequence.
std::map<std::string, std::string> bundleInfoOf(const std::filesystem::path& bundleFolder) {
    std::map<std::string, std::string> info;
    const auto list = platform::readPropertyListFile(bundleFolder / "Info.plist");
    if (!list || !list->is_object()) return info;
    for (const auto& [key, value] : list->items())
        if (value.is_string()) info.emplace(key, value.get<std::string>());
    return info;
}

DeviceInfoSource deviceInfoSourceFor(std::string deviceName, std::string model,
                                     std::map<std::string, std::string> bundleInfo) {
    const platform::DeviceFacts facts = platform::readDeviceFacts();
    // The values fill the struct by position. Four of them are strings, so reordering the fields
    // of DeviceInfoSource would mix them up without a compile error.
    return {std::move(deviceName), std::move(model), facts.systemName, facts.machine, std::move(bundleInfo)};
}

nlohmann::json Utils::getDeviceInfoDict(const DeviceInfoSource& source) {
    // A key the bundle lacks gives an empty string, so the record has the same members for every
    // bundle.
    const auto info = [&](const char* key) {
        const auto found = source.bundleInfo.find(key);
        return found == source.bundleInfo.end() ? std::string() : found->second;
    };
    return {
        {"deviceName", source.deviceName},
        {"systemName", source.systemName},
        {"model", source.model},
        {"mashine", source.machine},
        {"bundleName", info("CFBundleName")},
        {"versionString", info("CFBundleShortVersionString")},
        {"bundleVersion", info("CFBundleVersion")},
        {"bundleId", info("CFBundleIdentifier")},
    };
}

std::string Utils::getDeviceInfo(const DeviceInfoSource& source) {
    return JSON::stringify(getDeviceInfoDict(source)).value_or(std::string());
}

double Utils::currentTime(double epochSeconds) { return epochSeconds * 1000.0; }

std::string Utils::currentTimeStr(double epochSeconds) {
    char text[64];
    // "%.0f" rounds to whole milliseconds and writes no exponent: 1700000000.25 seconds gives
    // "1700000000250".
    std::snprintf(text, sizeof text, "%.0f", currentTime(epochSeconds));
    return text;
}

// ldexp scales by a power of two: a rand() of 1073741824 gives 0.5.
double Utils::random() { return std::ldexp(static_cast<double>(std::rand()), -31); }

// Reads one code point per round: the lead byte gives the length and the top bits, and each
// following byte adds six more. Empty input counts as well-formed.
bool isUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        size_t length = 0;
        std::uint32_t code = 0;
        if (byte < 0x80) {
            ++i;
            continue;
        } else if ((byte & 0xE0) == 0xC0) {
            length = 2;
            code = byte & 0x1F;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3;
            code = byte & 0x0F;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4;
            code = byte & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the input is refused before its missing bytes would be
        // read.
        if (i + length > bytes.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // For E2 82 AC the code grows from 0x02 to 0x82 to 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are not UTF-8.
        static constexpr std::uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        // The table is indexed by the sequence length: C0 80 decodes to 0, below the 0x80 that two
        // bytes must reach, and is refused.
        if (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

std::optional<std::string> Utils::decodeBase64(std::string_view text) {
    const auto bytes = platform::base64DecodeStrict(text);
    if (!bytes) return std::nullopt;
    std::string decoded(bytes->begin(), bytes->end());
    if (!isUtf8(decoded)) return std::nullopt;
    return decoded;
}

std::string Utils::appendUrl(std::string_view address, std::string_view query) {
    std::string joined(address);
    // "a" with "y=2" gives "a?y=2", while "a?x=1" gives "a?x=1&y=2".
    joined += address.find('?') == std::string_view::npos ? '?' : '&';
    joined += query;
    return joined;
}

std::string Utils::MD5FromString(std::string_view text) { return platform::md5Hex(text); }

std::string Utils::MD5FromData(std::span<const std::uint8_t> bytes) {
    return platform::md5Hex(std::span<const unsigned char>(bytes.data(), bytes.size()));
}

// The parts are joined with no separator between them: members "b" and "A" give "A=", "b=" and
// "key=" parts back to back, each with its value. A value that is not an object is signed as if it
// had no members.
std::string Utils::MD5FromDict(const nlohmann::json& dict, std::string_view key) {
    std::vector<std::string> keys;
    if (dict.is_object()) {
        for (const auto& item : dict.items()) keys.push_back(item.key());
    }
    // "key" is added before the sort, so it takes its sorted place rather than the end, and it
    // appears once even when the dictionary has its own.
    if (std::find(keys.begin(), keys.end(), "key") == keys.end()) keys.emplace_back("key");
    const auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    // Case-insensitive first; keys equal but for case keep a stable order by their bytes.
    std::sort(keys.begin(), keys.end(), [&](const std::string& a, const std::string& b) {
        const std::string la = lower(a), lb = lower(b);
        return la != lb ? la < lb : a < b;
    });
    std::string joined;
    for (const std::string& name : keys) {
        // The comparison is exact: a member named "Sign" stays in the text.
        if (name == "sign") continue;
        joined += name;
        joined += '=';
        // The key parameter replaces any value the dictionary holds under "key".
        if (name == "key") {
            joined += key;
        } else {
            const auto found = dict.find(name);
            joined += platform::textOfValue(found == dict.end() ? nullptr : &*found);
        }
    }
    // The joined text is escaped as a whole, so the "=" signs are escaped too. Escaping each value
    // by itself would change the sign.
    return MD5FromString(platform::percentEncode(joined, platform::PercentSet::Unreserved));
}

}  // namespace app
