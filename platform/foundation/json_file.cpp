// Reading and atomically writing JSON object files.
#include "platform/foundation/json_file.h"

#include "platform/foundation/clock.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

nlohmann::json readJsonObjectFile(const std::string& path, const FileLogHook& log) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nlohmann::json::object();
    nlohmann::json loaded = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    in.close();
    if (loaded.is_object()) return loaded;
    // Kept for whoever wants to look at it; the next write must not destroy it.
    const std::string aside = path + ".broken-" + std::to_string(wallClockMillis());
    const bool moved = std::rename(path.c_str(), aside.c_str()) == 0;
    if (log) {
        log(moved ? "ERROR " + path + " is not a JSON object; moved to " + aside + " and read as empty"
                  : "ERROR " + path + " is not a JSON object and could not be moved aside; read as empty");
    }
    return nlohmann::json::object();
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, mode_t mode) {
    const std::string temporary = path + ".tmp";
    // A stale temporary file would keep its old mode through O_TRUNC, so it is replaced.
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return false;
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    const bool complete = written == bytes.size() && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !complete || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace platform
