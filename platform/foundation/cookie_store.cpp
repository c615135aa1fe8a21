// A session's cookies: replaced in place by key, removed by an expiry past.
#include "platform/foundation/cookie_store.h"

#include "platform/foundation/ascii_text.h"
#include "platform/foundation/cookie_file.h"

#include <array>
#include <charconv>
#include <string_view>

namespace platform {
namespace {

// An expiry of its own that has passed (a session cookie's is 0); an unreadable one counts as passed.
bool expired(std::string_view expiry, int64_t nowSeconds) {
    int64_t seconds = 0;
    const auto [end, error] = std::from_chars(expiry.data(), expiry.data() + expiry.size(), seconds);
    return error != std::errc() || (seconds != 0 && seconds <= nowSeconds);
}

}  // namespace

std::string cookieKeyOf(const std::string& line) {
    std::array<std::string_view, 7> fields;
    if (!splitCookieLine(line, fields)) return {};
    std::string key = asciiLowered(fields[0]);
    key += '\t';
    key += fields[2];
    key += '\t';
    key += fields[5];
    return key;
}

void CookieStore::put(const std::vector<std::string>& lines, int64_t nowSeconds) {
    for (const std::string& line : lines) {
        std::array<std::string_view, 7> fields;
        if (!splitCookieLine(line, fields)) continue;
        const bool gone = expired(fields[4], nowSeconds);
        std::string key = cookieKeyOf(line);
        if (const auto known = places_.find(key); known != places_.end()) {
            std::array<std::string_view, 7> before;
            std::string& held = lines_[known->second];
            // Set again with its value, a cookie keeps its age and place; with another it is new.
            if (!gone && splitCookieLine(held, before) && before[6] == fields[6]) {
                held = line;
                continue;
            }
            // Emptied here, taken out below with the ones that expired.
            held.clear();
            if (!gone) {
                known->second = lines_.size();
                lines_.push_back(line);
            }
        } else if (!gone) {
            places_.emplace(std::move(key), lines_.size());
            lines_.push_back(line);
        }
    }
    std::erase_if(lines_, [nowSeconds](const std::string& line) {
        std::array<std::string_view, 7> fields;
        return !splitCookieLine(line, fields) || expired(fields[4], nowSeconds);
    });
    places_.clear();
    for (size_t i = 0; i < lines_.size(); ++i) places_.emplace(cookieKeyOf(lines_[i]), i);
}

}  // namespace platform
