// The game host's copy of the shipped game files into the preload folder. The target comes from
// the server's address, so it is checked to stay inside the folder; the copy goes to a sibling
// renamed into place when whole, so a copy cut short is never taken for a finished one.
#include "app/game_host.h"

#include "app/utils.h"
#include "engine/core/logger.h"
#include "platform/foundation/secret_masking.h"
#include "platform/ui/app_services.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMarkerWord = "larch";

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// No "." or ".." segment, and the joined path stays inside the root.
bool isSafeRelativeDir(const std::string& root, const std::string& relative) {
    size_t start = 0;
    while (start <= relative.size()) {
        const size_t end = std::min(relative.find('/', start), relative.size());
        const std::string_view segment = std::string_view(relative).substr(start, end - start);
        if (segment == "." || segment == "..") return false;
        start = end + 1;
    }
    if (!relative.empty() && relative.front() == '/') return false;
    const fs::path base = fs::path(root).lexically_normal();
    const fs::path joined = (fs::path(root) / relative).lexically_normal();
    const auto [baseEnd, joinedAt] = std::mismatch(base.begin(), base.end(), joined.begin(), joined.end());
    // A trailing "/" of the root leaves an empty last element.
    return baseEnd == base.end() || (std::next(baseEnd) == base.end() && baseEnd->empty());
}

}  // namespace

std::string LarchController::partialPath() const { return withoutTrailingSlash(preloadPath_) + ".partial/"; }

void LarchController::setupAssets() {
    const std::string address = bridge_ ? bridge_->getGameRunnerUrl() : std::string();
    const size_t range = address.find("file://");
    LARCH_LOGI("range:%ld", range == std::string::npos ? -1L : static_cast<long>(range));
    // A copy that died halfway left its sibling; the next copy starts clean.
    std::error_code ignored;
    fs::remove_all(withoutTrailingSlash(partialPath()), ignored);
    if (address.rfind("file://", 0) != 0) {
        LARCH_LOGI("use normal");
        return;
    }
    if (fs::exists(withoutTrailingSlash(preloadPath_), ignored)) {
        LARCH_LOGI("file exists and bye.");
        return;
    }
    const std::string relative = getFileDirByUrl(address);
    if (!isSafeRelativeDir(preloadPath_, relative)) {
        LARCH_LOGE("ERROR: the game address names a folder outside the preload folder, nothing copied: %s",
                   platform::maskSecrets(address).c_str());
        return;
    }
    const platform::WallClock& clock = services_.services.wallClock();
    const auto start = static_cast<long>(Utils::currentTime(clock.nowSeconds()));
    LARCH_LOGI("time start:%ld", start);
    LARCH_LOGI("path:%s", (services_.resources + "/code/").c_str());
    LARCH_LOGI("fullDir:%s", (preloadPath_ + relative).c_str());
    copyGame(relative);
    const auto end = static_cast<long>(Utils::currentTime(clock.nowSeconds()));
    LARCH_LOGI("use time:%ld,%ld", end, end - start);
}

bool LarchController::copyGame(const std::string& relative) {
    const std::string partial = withoutTrailingSlash(partialPath());
    const fs::path target = fs::path(partial) / relative;
    std::error_code error;
    fs::create_directories(target, error);
    if (error) {
        LARCH_LOGE("ERROR: create parent file failed: %s", relative.c_str());
        fs::remove_all(partial, error);
        return false;
    }
    std::vector<fs::path> entries;
    // A listing that fails part way copies what it listed; the range-for's step would throw instead.
    for (auto it = fs::directory_iterator(fs::path(services_.resources) / "code", error); !error && it != fs::directory_iterator();
         it.increment(error))
        entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    bool whole = true;
    for (const fs::path& source : entries) {
        LARCH_LOGI("filename:%s", source.filename().c_str());
        std::error_code copyError;
        fs::copy(source, target / source.filename(), fs::copy_options::recursive, copyError);
        if (copyError) {
            LARCH_LOGE("error:%s", copyError.message().c_str());
            whole = false;
        }
    }
    if (whole) fs::rename(partial, withoutTrailingSlash(preloadPath_), error);
    if (!whole || error) {
        std::error_code ignored;
        fs::remove_all(partial, ignored);
        LARCH_LOGE("ERROR: the game files were not copied whole; the next launch copies them again");
        return false;
    }
    return true;
}

void LarchController::ensureDocumentRoot() {
    std::error_code error;
    fs::create_directories(preloadPath_, error);
    const std::string marker = preloadPath_ + "info.txt";
    if (fs::exists(marker, error)) return;
    const std::string temporary = marker + ".tmp";
    bool written = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << kMarkerWord;
        written = static_cast<bool>(out);
    }
    if (written) fs::rename(temporary, marker, error);
    if (written && !error) {
        LARCH_LOGI("write info ok:%s", marker.c_str());
    } else {
        fs::remove(temporary, error);
        LARCH_LOGE("write failed, error=%s", error ? error.message().c_str() : "the file could not be written");
    }
}

}  // namespace app
