// Options live in one global map for the whole process; main thread only, as the engine reads them.
#include "engine/core/options.h"

#include <cstdlib>
#include <strings.h>
#include <unordered_map>

namespace larch {
namespace {

// Stores every option as text in one function-local map, built on first use, and interprets a
// value only when a typed getter asks for it. Both typed getters go through getString(), whose
// null tells them the key is absent and the default applies.
struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

using StringMap = std::unordered_map<std::string, std::string, StringHash, std::equal_to<>>;

StringMap& map() {
    static StringMap m = [] {
        StringMap fresh;
        fresh.max_load_factor(1.0f);
        return fresh;
    }();
    return m;
}

}  // namespace

void Options::set(std::string_view key, std::string_view value) {
    auto it = map().find(key);
    if (it != map().end())
        it->second.assign(value);
    else
        map().emplace(std::string(key), std::string(value));
}

const char* Options::getString(std::string_view key) {
    auto it = map().find(key);
    return it == map().end() ? nullptr : it->second.c_str();
}

bool Options::getBool(std::string_view key, bool defaultValue) {
    const char* v = getString(key);
    return v ? isTrue(v) : defaultValue;
}

bool Options::isTrue(std::string_view text) {
    const auto is = [text](std::string_view word) {
        // The lengths must match first, so "YESSIR" is not true and strncasecmp stays inside a
        // view that may lack a terminator.
        return text.size() == word.size() && strncasecmp(text.data(), word.data(), word.size()) == 0;
    };
    return is("YES") || is("TRUE") || text == "1";
}

int Options::getInt(std::string_view key, int defaultValue) {
    const char* v = getString(key);
    if (!v) return defaultValue;
    // The default is for absent keys only: a stored "abc" gives 0, "12px" gives 12.
    return std::atoi(v);
}

void Options::clear() { map().clear(); }

}  // namespace larch
