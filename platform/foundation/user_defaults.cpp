// User-defaults suites as JSON files, with the lenient typed reads the callers expect.
#include "platform/foundation/user_defaults.h"

#include "platform/foundation/value_text.h"

#include <cmath>
#include <filesystem>

namespace platform {

// Keeps one suite as a JSON object in memory, read from its file here and written back only by
// synchronize, so changes made since the last call are lost if it is not called. The typed setters
// go through setObject; the typed reads look the key up with find and leave the conversion to the
// value_text functions. There is no lock, so callers must not change a suite while another thread
// uses it. folder_ must stay declared before path_, which is built from it.
UserDefaults::UserDefaults(std::string folder, std::string_view suiteName, FileLogHook log)
    : folder_(std::move(folder)), path_(folder_ + "/" + fileNameForSuite(suiteName)) {
    values_ = readJsonObjectFile(path_, log);
}

// Escaping '%' itself keeps different suites in different files: "a b" becomes "a%20b.json", while
// "a%20b" becomes "a%2520b.json".
std::string UserDefaults::fileNameForSuite(std::string_view suiteName) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string name;
    for (const char c : suiteName) {
        // Without the unsigned type, a byte above 0x7F could be negative and index kHex out of
        // range.
        const auto byte = static_cast<unsigned char>(c);
        const bool keep = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                          (byte >= '0' && byte <= '9') || byte == '.' || byte == '-' || byte == '_';
        if (keep) {
            name += c;
        } else {
            name += '%';
            name += kHex[byte >> 4];
            name += kHex[byte & 0xF];
        }
    }
    // The suffix keeps "", "." and ".." from naming the folder or its parent.
    return name + ".json";
}

// The pointer leads into values_, so it must not be kept across a change to the suite.
const nlohmann::json* UserDefaults::find(std::string_view key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &*it;
}

std::optional<nlohmann::json> UserDefaults::objectForKey(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (value == nullptr) return std::nullopt;
    return *value;
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
    const nlohmann::json* value = find(key);
    // Booleans are turned away here, although textOfValue would print them as "1" or "0".
    if (value == nullptr || !(value->is_string() || value->is_number())) return std::nullopt;
    return textOfValue(value);
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const { return integerOfValue(find(key)); }

double UserDefaults::doubleForKey(std::string_view key) const { return numberOfValue(find(key)); }

bool UserDefaults::boolForKey(std::string_view key) const { return boolOfValue(find(key)); }

bool UserDefaults::hasObject(std::string_view key) const { return values_.contains(key); }

void UserDefaults::setObject(std::string_view key, nlohmann::json value) {
    if (value.is_null()) {
        removeObject(key);
        return;
    }
    values_[std::string(key)] = std::move(value);
}

void UserDefaults::setString(std::string_view key, std::string_view value) { setObject(key, std::string(value)); }

// The value stays a JSON integer, so integerForKey returns it exactly, even beyond the 2^53 up to
// which a double holds every whole number.
void UserDefaults::setInteger(std::string_view key, std::int64_t value) { setObject(key, value); }

// JSON has no NaN or infinities; they are stored as 0 rather than written as null.
void UserDefaults::setDouble(std::string_view key, double value) { setObject(key, std::isfinite(value) ? value : 0.0); }

void UserDefaults::setBool(std::string_view key, bool value) { setObject(key, value); }

void UserDefaults::removeObject(std::string_view key) {
    const auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

// The names come out sorted, since a default nlohmann object is an ordered map.
std::vector<std::string> UserDefaults::keys() const {
    std::vector<std::string> names;
    names.reserve(values_.size());
    for (const auto& item : values_.items()) names.push_back(item.key());
    return names;
}

bool UserDefaults::synchronize() const {
    std::error_code error;
    // The error is not examined: if the folder is still missing, the write below fails and gives
    // the result.
    std::filesystem::create_directories(folder_, error);
    // Invalid UTF-8 in a key or value is replaced rather than thrown on.
    return writeFileAtomically(path_, values_.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), 0600);
}

}  // namespace platform
