// The facade's launch settings. Those the engine reads as options are kept as the option texts the
// start writes, over whatever the host's own options hold under the same keys.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace larch {

// The facade's extra options, made at the first option stored.
using LarchOptionTable = std::optional<std::map<std::string, std::string>>;

class LarchNativeConfig {
public:
    LarchNativeConfig();
    LarchNativeConfig(const LarchNativeConfig&) = delete;
    LarchNativeConfig& operator=(const LarchNativeConfig&) = delete;

    // Settings that are not options.
    bool showFPS() const { return showFPS_; }
    void setShowFPS(bool on) { showFPS_ = on; }
    bool clearCache() const { return clearCache_; }
    void setClearCache(bool on) { clearCache_ = on; }
    bool useCutout() const { return useCutout_; }
    void setUseCutout(bool on) { useCutout_ = on; }

    // Settings that are options: a getter reads the option text as the engine does, a setter
    // writes it.
    int fpsLogTime() const;  // "fps.logTime", seconds; 30
    void setFpsLogTime(int seconds);
    bool disableNativeRender() const;  // "nativeRender" off; NO
    void setDisableNativeRender(bool on);
    bool enableGLBatch() const;  // "nativeGLBatch"; NO
    void setEnableGLBatch(bool on);
    uint64_t loadingTimeout() const;  // seconds; "loadingTimeout" holds milliseconds; 0
    void setLoadingTimeout(uint64_t seconds);
    bool transparentGameView() const;  // "transparent"; NO
    void setTransparentGameView(bool on);
    std::string preloadPath() const;  // "preloadPath"; empty
    void setPreloadPath(std::string_view path);

    // For a host that holds settings as option texts (a command line): when a setting above stands
    // for `key`, it takes `text` as it is and the answer is true.
    bool setOptionText(std::string_view key, std::string_view text);
    // Writes each setting above into `options` as its option, over any text there.
    void writeOptions(std::map<std::string, std::string>& options) const;

private:
    static constexpr size_t kOptionCount = 6;
    const std::string& text(std::string_view key) const;
    void write(std::string_view key, std::string value);

    std::array<std::string, kOptionCount> texts_;
    bool showFPS_ = true;
    bool clearCache_ = false;
    bool useCutout_ = false;
};

}  // namespace larch
