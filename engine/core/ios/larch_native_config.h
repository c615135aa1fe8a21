// The facade's launch settings. Those the engine reads as options live in the facade's option table
// and nowhere else, so a host's setOption and the config never disagree.
#pragma once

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
    // Reads and writes `table`, which outlives the config.
    explicit LarchNativeConfig(LarchOptionTable& table) : table_(table) {}
    LarchNativeConfig(const LarchNativeConfig&) = delete;
    LarchNativeConfig& operator=(const LarchNativeConfig&) = delete;

    // Settings that are not options.
    bool showFPS() const { return showFPS_; }
    void setShowFPS(bool on) { showFPS_ = on; }
    bool clearCache() const { return clearCache_; }
    void setClearCache(bool on) { clearCache_ = on; }
    bool useCutout() const { return useCutout_; }
    void setUseCutout(bool on) { useCutout_ = on; }

    // Settings that are options: a getter reads the option as the engine does (the default while it
    // is unset) and a setter writes it.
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

    // Adds each option above that `options` lacks, with its default's text.
    static void addDefaults(std::map<std::string, std::string>& options);

private:
    // The option's text, else its default's.
    std::string text(std::string_view key) const;
    void write(std::string_view key, std::string value);

    LarchOptionTable& table_;
    bool showFPS_ = true;
    bool clearCache_ = false;
    bool useCutout_ = false;
};

}  // namespace larch
