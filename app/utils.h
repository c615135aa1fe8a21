// The shell's small utilities: the device record, time, the unseeded random number, strict Base64,
// address joining and MD5 signs.
#pragma once

#include "platform/runloop/run_loop.h"

#include <nlohmann/json.hpp>

#include <chrono>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <filesystem>
#include <string>
#include <string_view>

namespace app {

// Where the device record's members come from: the settings' device name and model, the system's
// uname, and the bundle's information dictionary.
struct DeviceInfoSource {
    std::string deviceName;
    std::string model;
    std::string systemName;
    std::string machine;
    std::map<std::string, std::string> bundleInfo;
};

// The text members of the bundle's Info.plist (CFBundleIdentifier, CFBundleShortVersionString ...);
// none when the file is missing or not a dictionary.
std::map<std::string, std::string> bundleInfoOf(const std::filesystem::path& bundleFolder);

// The source filled from the system (uname) and the given settings and bundle information.
DeviceInfoSource deviceInfoSourceFor(std::string deviceName, std::string model,
                                     std::map<std::string, std::string> bundleInfo);

class Utils {
public:
    // {deviceName, systemName, model, mashine, bundleName, versionString, bundleVersion, bundleId}.
    static nlohmann::json getDeviceInfoDict(const DeviceInfoSource& source);
    // The record as one JSON text; empty when it cannot be written.
    static std::string getDeviceInfo(const DeviceInfoSource& source);
    // Milliseconds since 1970 of a wall-clock reading in seconds.
    static double currentTime(double epochSeconds);
    static std::string currentTimeStr(double epochSeconds);
    // rand() × 2^-31, in [0, 1); never seeded.
    static double random();
    // Strict standard Base64 read as UTF-8; none when either step fails.
    static std::optional<std::string> decodeBase64(std::string_view text);
    static std::string appendUrl(std::string_view address, std::string_view query);
    static std::string MD5FromString(std::string_view text);
    static std::string MD5FromData(std::span<const std::uint8_t> bytes);
    // The sign of a dictionary: keys and "key" sorted without case, "sign" left out, "k=v" joined,
    // escaped down to the unreserved characters, MD5.
    static std::string MD5FromDict(const nlohmann::json& dict, std::string_view key);
};

// Seconds as the run loop's duration, for its timers.
inline platform::RunLoop::Duration loopSeconds(double seconds) {
    return std::chrono::duration_cast<platform::RunLoop::Duration>(std::chrono::duration<double>(seconds));
}

// True when the bytes are well-formed UTF-8.
bool isUtf8(std::string_view bytes);

}  // namespace app
