// The launch settings as option texts: each option's default and its reading and writing in the
// engine's own terms.
#include "engine/core/ios/larch_native_config.h"

#include "engine/core/options.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

namespace larch {
namespace {

// Keeps six launch settings as texts and converts them to int, bool or seconds at the accessors. A
// key is looked up in a fixed table, and the index of its row is also the index of its text in
// texts_, so the two must stay in step. The typed setters and setOptionText fill the same slots,
// and writeOptions copies them all into the map handed over at the start.
struct ConfigOption {
    std::string_view key;
    std::string_view defaultText;
};

// In the order the start hands them over.
constexpr ConfigOption kConfigOptions[] = {
    {"fps.logTime", "30"},    {"nativeRender", "YES"}, {"nativeGLBatch", "NO"},
    {"loadingTimeout", "0"}, {"preloadPath", ""},      {"transparent", "0"},
};

// The row of `key`, or the count when no setting stands for it.
size_t optionIndex(std::string_view key) {
    // A linear search; a miss yields kOptionCount. setOptionText tests for that, while text() and
    // write() rely on at(), which throws std::out_of_range for a key without a row.
    const auto* option = std::find_if(std::begin(kConfigOptions), std::end(kConfigOptions),
                                      [key](const ConfigOption& row) { return row.key == key; });
    return static_cast<size_t>(option - std::begin(kConfigOptions));
}

const char* yesNo(bool on) { return on ? "YES" : "NO"; }

}  // namespace

LarchNativeConfig::LarchNativeConfig() {
    // Ties the table to the array size in the header: adding a row without raising kOptionCount
    // stops the build.
    static_assert(std::size(kConfigOptions) == kOptionCount);
    for (size_t i = 0; i < kOptionCount; ++i) texts_[i] = std::string(kConfigOptions[i].defaultText);
}

const std::string& LarchNativeConfig::text(std::string_view key) const { return texts_.at(optionIndex(key)); }

void LarchNativeConfig::write(std::string_view key, std::string value) { texts_.at(optionIndex(key)) = std::move(value); }

bool LarchNativeConfig::setOptionText(std::string_view key, std::string_view text) {
    const size_t index = optionIndex(key);
    if (index == kOptionCount) return false;
    // Stored without a check; the getter interprets it later, so "abc" under "fps.logTime" reads
    // as 0.
    texts_[index] = std::string(text);
    return true;
}

void LarchNativeConfig::writeOptions(std::map<std::string, std::string>& options) const {
    for (size_t i = 0; i < kOptionCount; ++i) options[std::string(kConfigOptions[i].key)] = texts_[i];
}

int LarchNativeConfig::fpsLogTime() const {
    return static_cast<int>(std::strtol(text("fps.logTime").c_str(), nullptr, 10));
}
void LarchNativeConfig::setFpsLogTime(int seconds) { write("fps.logTime", std::to_string(seconds)); }

// The option has the opposite sense: setDisableNativeRender(true) stores "NO".
bool LarchNativeConfig::disableNativeRender() const { return !Options::isTrue(text("nativeRender")); }
void LarchNativeConfig::setDisableNativeRender(bool on) { write("nativeRender", yesNo(!on)); }

bool LarchNativeConfig::enableGLBatch() const { return Options::isTrue(text("nativeGLBatch")); }
void LarchNativeConfig::setEnableGLBatch(bool on) { write("nativeGLBatch", yesNo(on)); }

uint64_t LarchNativeConfig::loadingTimeout() const {
    const long long milliseconds = std::strtoll(text("loadingTimeout").c_str(), nullptr, 10);
    // Clamped before the cast, since a negative number would turn into a huge unsigned one. The
    // division drops the remainder: "1500" gives 1 and "999" gives 0.
    return static_cast<uint64_t>(std::max(0LL, milliseconds)) / 1000;
}
void LarchNativeConfig::setLoadingTimeout(uint64_t seconds) { write("loadingTimeout", std::to_string(seconds * 1000)); }

// Only a text that parses to 1 counts, so "YES" reads as false here.
bool LarchNativeConfig::transparentGameView() const { return std::atoi(text("transparent").c_str()) == 1; }
void LarchNativeConfig::setTransparentGameView(bool on) { write("transparent", on ? "1" : "0"); }

std::string LarchNativeConfig::preloadPath() const { return text("preloadPath"); }
void LarchNativeConfig::setPreloadPath(std::string_view path) { write("preloadPath", std::string(path)); }

}  // namespace larch
