// The game package at start (mount, game.json's orientation and subpackage host) and the plugin
// script run once at launch from a package that is mounted only for that moment.
#include "engine/core/ios/ios_native_context.h"
#include "engine/core/ios/larch_native.h"
#include "engine/core/ios/larch_native_player.h"
#include "engine/core/ios/screen_record.h"
#include "engine/core/logger.h"
#include "engine/core/options.h"
#include "engine/core/script/script_engine.h"
#include "engine/services/fs/file_system.h"
#include "engine/services/fs/zip_package_list.h"

#include <rapidjson/document.h>

#include <chrono>
#include <optional>
#include <string>

namespace larch {
namespace {

constexpr const char* kGamePackageJsonName = "game.json";
constexpr const char* kGamePackagePluginEntry = "plugin.js";
constexpr const char* kGamePackagePluginUrl = "larch://native/plugin.js";

// A short-lived reader of the package's "game.json": read and parsed at the first lookup, at most
// once.
class GameJson {
public:
    GameJson() = default;
    GameJson(const GameJson&) = delete;
    GameJson& operator=(const GameJson&) = delete;

    // The text of a top-level member; none when the file is missing or unusable, the member is
    // absent or it is not a text.
    std::optional<std::string> getString(const char* name) {
        load();
        if (failed_) return std::nullopt;
        const auto member = document_.FindMember(name);
        if (member == document_.MemberEnd() || !member->value.IsString()) return std::nullopt;
        return std::string(member->value.GetString(), member->value.GetStringLength());
    }

private:
    void load() {
        if (loaded_) return;
        loaded_ = true;
        text_ = FileSystem::readFile(kGamePackageJsonName, false, nullptr);
        if (text_.empty()) {
            failed_ = true;
            return;
        }
        // Iterative: a deeply nested text must not exhaust the stack.
        document_.Parse<rapidjson::kParseIterativeFlag>(reinterpret_cast<const char*>(text_.data()), text_.size());
        failed_ = document_.HasParseError() || !document_.IsObject();
    }

    bool loaded_ = false;
    bool failed_ = false;
    DataBuffer text_;
    rapidjson::MemoryPoolAllocator<> allocator_{1024};
    rapidjson::Document document_{&allocator_};
};

// The interface orientation that a "deviceOrientation" text names; 0 for a text not in the table.
int gamePackageOrientation(std::string_view text) {
    if (text == "portrait") return kOrientationPortrait;
    if (text == "landscape") return kOrientationLandscapeRight;
    if (text == "landscapeLeft") return kOrientationLandscapeLeft;
    if (text == "landscapeRight") return kOrientationLandscapeRight;
    return kOrientationUnknown;
}

// Left to right over non-overlapping occurrences; the search goes on after each inserted text, so
// a replacement holding the placeholder is not expanded again.
std::string gamePackageReplaceAll(std::string text, std::string_view placeholder, std::string_view replacement) {
    size_t at = 0;
    while ((at = text.find(placeholder, at)) != std::string::npos) {
        text.replace(at, placeholder.size(), replacement);
        at += replacement.size();
    }
    return text;
}

}  // namespace

void LarchNative::loadGamePackage() {
    const char* entry = Options::getString("Entry");
    if (!entry || !FileSystem::loadArchive(entry)) {
        LARCH_LOGE("load package(%s) failed", entry ? entry : "(null)");
        return;
    }
    GameJson gameJson;

    if (Options::getInt("defaultOrientation", 0) != 1) {
        if (const std::optional<std::string> text = gameJson.getString("deviceOrientation")) {
            const int orientation = gamePackageOrientation(*text);
            iOSNativeContext* ctx = context();
            if (orientation != kOrientationUnknown && ctx && ctx->player)
                ctx->player->screenRecord().setStatusBarOrientation(orientation);
        }
    }

    if (const char* packHost = Options::getString("wx.packHost")) {
        std::string host = packHost;
        if (const std::optional<std::string> url = gameJson.getString("subpackagesurl"))
            host = gamePackageReplaceAll(std::move(host), "{{JSON_SUBPACK_URL}}", *url);
        if (const char* gameId = Options::getString("wx.gameId"))
            host = gamePackageReplaceAll(std::move(host), "{{GAME_ID}}", gameId);
        Options::set("wx.packHost", host);
    }
}

void LarchNative::loadPlugin() {
    const auto start = std::chrono::steady_clock::now();
    const char* path = Options::getString("wx.pluginPath");
    if (!path || !*path) return;
    // A list of its own: the plugin package is never among the file system's mounted packages.
    ZipPackageList plugins;
    if (!plugins.add(path)) {
        LARCH_LOGE("load plugin package(%s) failed", path);
    } else if (std::optional<DataBuffer> text = plugins.read(kGamePackagePluginEntry); !text) {
        LARCH_LOGE("load plugin(%s) failed", path);
    } else {
        NativeContext* ctx = NativeContext::current();
        if (ctx && ctx->scriptEngine)
            ctx->scriptEngine->execute(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()),
                                       kGamePackagePluginUrl, 0);
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        LARCH_LOGW("load plugin cost %ums", static_cast<unsigned>(elapsed.count()));
    }
    plugins.clear();
}

}  // namespace larch
