// The engine's process-wide configuration: string keys to string values, filled by the host.
#pragma once

#include <string>
#include <string_view>

namespace larch {

class Options {
public:
    static void set(std::string_view key, std::string_view value);
    // Pointer valid until the map changes; null when the key is absent.
    static const char* getString(std::string_view key);
    // True for "YES"/"TRUE" in any case and exactly "1".
    static bool getBool(std::string_view key, bool defaultValue);
    // A value's text read as getBool reads it.
    static bool isTrue(std::string_view text);
    // atoi-like: the leading digits, 0 when there are none.
    static int getInt(std::string_view key, int defaultValue);
    static void clear();
};

}  // namespace larch
