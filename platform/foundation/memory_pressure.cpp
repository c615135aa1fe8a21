// Readings of /proc/meminfo and the cgroup memory files (versions 1 and 2).
#include "platform/foundation/memory_pressure.h"

#include "platform/foundation/file_read.h"
#include "platform/foundation/memory_info.h"

#include <algorithm>
#include <sstream>
#include <string>

namespace platform {
namespace {

// A "Name:   1234 kB" line of /proc/meminfo, in bytes.
std::optional<std::uint64_t> meminfoField(const std::string& text, std::string_view name) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.size() <= name.size() || line.compare(0, name.size(), name) != 0 || line[name.size()] != ':') continue;
        std::istringstream value(line.substr(name.size() + 1));
        std::uint64_t kib = 0;
        if (!(value >> kib) || kib > (UINT64_MAX >> 10)) return std::nullopt;
        return kib << 10;
    }
    return std::nullopt;
}

// The kernel's small text files; empty when unreadable.
std::string systemFileText(const std::filesystem::path& path) {
    constexpr std::size_t kMaxBytes = 1 << 20;
    return readWholeFile(path.string(), kMaxBytes).value_or(std::string());
}

// A cgroup memory file holding a byte count; none for "max", a missing file or anything else.
std::optional<std::uint64_t> cgroupBytes(const std::filesystem::path& path) {
    std::istringstream in(systemFileText(path));
    std::uint64_t bytes = 0;
    if (!(in >> bytes)) return std::nullopt;
    return bytes;
}

// A "name value" line of a cgroup's memory.stat; 0 when missing.
std::uint64_t statField(const std::string& text, std::string_view name) {
    std::istringstream lines(text);
    std::string key;
    std::uint64_t value = 0;
    while (lines >> key >> value) {
        if (key == name) return value;
    }
    return 0;
}

// Where each cgroup version keeps the memory limit and use. The page cache the kernel would drop
// first (inactive files) does not count as use.
struct CgroupMemoryFiles {
    std::string_view lineMark;  // what marks the memory line in /proc/self/cgroup
    std::string_view mount;     // below the cgroup root
    std::string_view limit;
    std::string_view usage;
    std::string_view inactiveFile;
};
constexpr CgroupMemoryFiles kCgroupVersions[] = {
    {"0::", "", "memory.max", "memory.current", "inactive_file"},
    {":memory:", "memory", "memory.limit_in_bytes", "memory.usage_in_bytes", "total_inactive_file"},
};

// The process's cgroup below the version's mount, or none.
std::optional<std::filesystem::path> cgroupPath(const std::string& cgroupText, const CgroupMemoryFiles& version) {
    std::istringstream lines(cgroupText);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t mark = line.find(version.lineMark);
        if (mark == std::string::npos || (version.lineMark == "0::" && mark != 0)) continue;
        const std::filesystem::path relative =
            std::filesystem::path(line.substr(mark + version.lineMark.size())).relative_path();
        // The kernel's own text, but a ".." would leave the cgroup tree.
        for (const auto& part : relative) {
            if (part == "..") return std::nullopt;
        }
        return relative;
    }
    return std::nullopt;
}

// The memory one cgroup folder may still take under its own limit, or none without a limit below the
// machine's.
std::optional<MemoryReading> cgroupHeadroom(const std::filesystem::path& folder, const CgroupMemoryFiles& version,
                                            std::uint64_t machineTotal) {
    const auto max = cgroupBytes(folder / version.limit);
    const auto usage = cgroupBytes(folder / version.usage);
    // No limit reads as "max" (version 2) or as a count far above the machine's (version 1).
    if (!max || !usage || *max == 0 || *max >= machineTotal) return std::nullopt;
    const std::uint64_t inactive = statField(systemFileText(folder / "memory.stat"), version.inactiveFile);
    const std::uint64_t used = *usage - std::min(inactive, *usage);
    return MemoryReading{*max - std::min(used, *max), *max};
}

}  // namespace

std::optional<MemoryReading> readSystemMemory(const std::filesystem::path& procRoot,
                                              const std::filesystem::path& cgroupRoot) {
    const std::string meminfo = systemFileText(procRoot / "meminfo");
    const auto total = meminfoField(meminfo, "MemTotal");
    const auto available = meminfoField(meminfo, "MemAvailable");
    if (!total || !available || *total == 0) return std::nullopt;
    MemoryReading reading{std::min(*available, *total), *total};
    const std::string cgroupText = systemFileText(procRoot / "self/cgroup");
    for (const CgroupMemoryFiles& version : kCgroupVersions) {
        const auto relative = cgroupPath(cgroupText, version);
        if (!relative) continue;
        // A limit set on an ancestor binds the process too: the tightest headroom from the root down counts.
        std::filesystem::path folder = cgroupRoot / version.mount;
        std::optional<MemoryReading> tightest;
        for (auto part = relative->begin();; ++part) {
            const auto headroom = cgroupHeadroom(folder, version, *total);
            if (headroom && (!tightest || headroom->available < tightest->available)) tightest = headroom;
            if (part == relative->end()) break;
            folder /= *part;
        }
        if (!tightest) continue;
        reading = {std::min(reading.available, tightest->available), tightest->limit};
        break;
    }
    return reading;
}

MemoryPressureWatcher::MemoryPressureWatcher(NotificationCenter& center, double intervalSeconds, Probe probe)
    : center_(center),
      probe_(probe ? std::move(probe) : Probe([] { return readSystemMemory(); })),
      timer_(intervalSeconds, [this] { check(); }) {}

MemoryPressureWatcher::~MemoryPressureWatcher() { timer_.stop(); }

void MemoryPressureWatcher::check() {
    const auto reading = probe_();
    if (!reading || reading->limit == 0) return;
    if (!pressed_ && reading->available < reading->limit / 10) {
        pressed_ = true;
        raiseMemoryWarning(center_);
    } else if (pressed_ && reading->available > reading->limit / 5) {
        pressed_ = false;
    }
}

}  // namespace platform
