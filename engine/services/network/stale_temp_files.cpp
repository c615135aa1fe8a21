// Response files left by downloads that were running when an earlier run ended: "<file>#temp<task
// id>" anywhere below the engine root, removed when a network starts.
#include "engine/core/logger.h"
#include "engine/core/platform_files.h"
#include "engine/services/network/http_task.h"

#include <charconv>
#include <filesystem>
#include <system_error>

namespace larch {
namespace {

constexpr std::string_view kTempMark = "#temp";
// Deeper folders are not the network's: it writes where the cache paths and the scripts' target
// paths lead, which the file system keeps far shallower.
constexpr int kMaxDepth = 64;

// The task id of a response file's name, or 0 when the name is not one.
int tempFileTaskId(std::string_view name) {
    const size_t mark = name.rfind(kTempMark);
    if (mark == std::string_view::npos || mark == 0) return 0;
    const std::string_view digits = name.substr(mark + kTempMark.size());
    int id = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || id <= 0) return 0;
    return id;
}

}  // namespace

std::string tempPathFor(std::string_view localPath, int id) {
    return std::string(localPath) + std::string(kTempMark) + std::to_string(id);
}

void removeStaleTempFiles(const std::string& root) {
    if (root.empty()) return;
    namespace fs = std::filesystem;
    std::error_code error;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
    size_t removed = 0;
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        if (it.depth() >= kMaxDepth) it.disable_recursion_pending();
        std::error_code statError;
        if (it->symlink_status(statError).type() != fs::file_type::regular) continue;
        const int id = tempFileTaskId(it->path().filename().native());
        // A task of this process with that id may be writing it (under a path spelt otherwise):
        // it stays, at worst until the next start.
        if (id == 0 || HttpTask::isLive(id)) continue;
        // Another process sharing the folder may be writing it: it holds it while open.
        if (IOSPlatform::removeUnlessHeld(it->path().native())) ++removed;
    }
    if (removed > 0) LARCH_LOGI("Network: removed %zu unfinished response files", removed);
}

}  // namespace larch
