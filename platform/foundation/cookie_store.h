// The cookies a session holds, in the store's line form (cookie_file.h), as a browser keys them: by
// name and path as written and by domain without case, a host-only cookie apart from a domain one.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class CookieStore {
public:
    // Each line replaces the cookie of its key: in its place when the value is the same, else at the
    // end as a new one (a browser's order goes by age); a line whose expiry has passed removes it.
    // Cookies that have expired since are dropped too.
    void put(const std::vector<std::string>& lines, int64_t nowSeconds);
    // Oldest first.
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
    // Key to its place in lines_.
    std::unordered_map<std::string, size_t> places_;
};

// The key of a cookie line (empty when the line is not a cookie): the domain in lower case with its
// leading dot, the path and the name.
std::string cookieKeyOf(const std::string& line);

}  // namespace platform
