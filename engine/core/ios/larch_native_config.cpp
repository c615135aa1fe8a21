// The launch settings over the facade's option table: each option's default and its reading and
// writing in the engine's own terms.
#include "engine/core/ios/larch_native_config.h"

#include "engine/core/options.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

namespace larch {
namespace {

struct ConfigOption {
    std::string_view key;
    std::string_view defaultText;
};

// In the order the start hands them over.
constexpr ConfigOption kConfigOptions[] = {
    {"fps.logTime", "30"},    {"nativeRender", "YES"}, {"nativeGLBatch", "NO"},
    {"loadingTimeout", "0"}, {"preloadPath", ""},      {"transparent", "0"},
};

const char* yesNo(bool on) { return on ? "YES" : "NO"; }

}  // namespace

std::string LarchNativeConfig::text(std::string_view key) const {
    if (table_) {
        const auto it = table_->find(std::string(key));
        if (it != table_->end()) return it->second;
    }
    const auto* option = std::find_if(std::begin(kConfigOptions), std::end(kConfigOptions),
                                      [key](const ConfigOption& row) { return row.key == key; });
    return option == std::end(kConfigOptions) ? std::string() : std::string(option->defaultText);
}

void LarchNativeConfig::write(std::string_view key, std::string value) {
    if (!table_) table_.emplace();
    (*table_)[std::string(key)] = std::move(value);
}

int LarchNativeConfig::fpsLogTime() const {
    return static_cast<int>(std::strtol(text("fps.logTime").c_str(), nullptr, 10));
}
void LarchNativeConfig::setFpsLogTime(int seconds) { write("fps.logTime", std::to_string(seconds)); }

bool LarchNativeConfig::disableNativeRender() const { return !Options::isTrue(text("nativeRender")); }
void LarchNativeConfig::setDisableNativeRender(bool on) { write("nativeRender", yesNo(!on)); }

bool LarchNativeConfig::enableGLBatch() const { return Options::isTrue(text("nativeGLBatch")); }
void LarchNativeConfig::setEnableGLBatch(bool on) { write("nativeGLBatch", yesNo(on)); }

uint64_t LarchNativeConfig::loadingTimeout() const {
    const long long milliseconds = std::strtoll(text("loadingTimeout").c_str(), nullptr, 10);
    return static_cast<uint64_t>(std::max(0LL, milliseconds)) / 1000;
}
void LarchNativeConfig::setLoadingTimeout(uint64_t seconds) { write("loadingTimeout", std::to_string(seconds * 1000)); }

bool LarchNativeConfig::transparentGameView() const { return std::atoi(text("transparent").c_str()) == 1; }
void LarchNativeConfig::setTransparentGameView(bool on) { write("transparent", on ? "1" : "0"); }

std::string LarchNativeConfig::preloadPath() const { return text("preloadPath"); }
void LarchNativeConfig::setPreloadPath(std::string_view path) { write("preloadPath", std::string(path)); }

void LarchNativeConfig::addDefaults(std::map<std::string, std::string>& options) {
    for (const ConfigOption& option : kConfigOptions)
        options.try_emplace(std::string(option.key), std::string(option.defaultText));
}

}  // namespace larch
