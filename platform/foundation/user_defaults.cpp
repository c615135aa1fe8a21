// User-defaults suites as JSON files.
#include "platform/foundation/user_defaults.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

UserDefaults::UserDefaults(std::string folder, std::string_view suiteName)
    : folder_(std::move(folder)), path_(folder_ + "/" + fileNameForSuite(suiteName)) {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;
    nlohmann::json loaded = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (loaded.is_object()) values_ = std::move(loaded);
}

std::string UserDefaults::fileNameForSuite(std::string_view suiteName) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string name;
    for (const char c : suiteName) {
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

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool UserDefaults::hasObject(std::string_view key) const { return values_.contains(key); }

void UserDefaults::setString(std::string_view key, std::string_view value) {
    values_[std::string(key)] = std::string(value);
}

void UserDefaults::removeObject(std::string_view key) {
    const auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

std::vector<std::string> UserDefaults::keys() const {
    std::vector<std::string> names;
    names.reserve(values_.size());
    for (const auto& item : values_.items()) names.push_back(item.key());
    return names;
}

bool UserDefaults::synchronize() const {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    // Invalid UTF-8 in a key or value is replaced rather than thrown on.
    const std::string text = values_.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const std::string temporary = path_ + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    const bool complete = written == text.size() && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !complete || std::rename(temporary.c_str(), path_.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace platform
