// Logger sinks. The threshold and the file switch are atomics: worker threads read them.
#include "engine/core/logger.h"

#include "engine/core/options.h"
#include "engine/core/platform_files.h"
#include "engine/core/string_builder.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <sys/time.h>

namespace larch {
namespace {

// Every log line ends in one or both of two sinks: writeConsole prints it to stderr and hands it
// to the observer, and writeFile appends it to the chosen path while the file switch is on. print
// filters by threshold and formats, printJS only clamps its level, and both then feed the two
// sinks with the calling thread's number and a tag. The path and the observer share one mutex and
// are copied out under it, so no file work or callback runs while it is held.
constexpr const char* kTags[] = {"DEBUG",    "INFO",       "WARNING",       "ERROR",   "ALWAYS",
                                 "JS:DEBUG", "JS:INFO",    "JS:WARNING",    "JS:ERROR"};

std::atomic<int> gThreshold{LOG_WARNING};
std::atomic<bool> gFileEnabled{false};
std::atomic<int> gThreadCounter{0};

struct Shared {
    std::mutex lock;
    std::string filePath;
    Logger::Observer observer;
};

// Built at the first call, so code that logs during static initialisation finds it ready.
Shared& shared() {
    static Shared s;
    return s;
}

struct ThreadNumber {
    // 0 marks a thread that has not logged yet; such a thread prints no exit line.
    int number = 0;
    ~ThreadNumber() {
        if (number) Logger::writeConsole(number, "LarchNative", "thread_destroyed");
    }
};

thread_local ThreadNumber tThreadNumber;

}  // namespace

void Logger::print(int level, const char* format, ...) {
    if (level < gThreshold.load(std::memory_order_relaxed)) return;
    // The threshold was tested on the raw level, so with a threshold of 2 a level of 7 passes and
    // is tagged ALWAYS, while -1 is already dropped. The clamp keeps the kTags index in range.
    if (level < 0 || level > LOG_ALWAYS) level = LOG_ALWAYS;
    char storage[512];
    StringBuilder builder(storage, sizeof storage);
    va_list args;
    va_start(args, format);
    builder.appendFormat(format, args);
    va_end(args);
    writeConsole(currentThreadNumber(), kTags[level], builder.view());
    writeFile(kTags[level], builder.view());
}

void Logger::printJS(int level, std::string_view text) {
    if (level < 0) level = 0;
    if (level > 3) level = 3;
    // Script tags follow the five native ones: level 2 reads index 7, "JS:WARNING".
    writeConsole(currentThreadNumber(), kTags[level + 5], text);
    writeFile(kTags[level + 5], text);
}

void Logger::setLevel(int threshold) { gThreshold.store(threshold); }
int Logger::level() { return gThreshold.load(); }

void Logger::openLogFile(bool debugMode, std::string_view workDirectory) {
    // No separator is added: "/w/" gives "/w/log", but "/w" would give "/wlog".
    std::string dir = std::string(workDirectory) + "log";
    std::string path;
    bool enabled = debugMode;
    if (debugMode) {
        IOSPlatform::makeDirectories(dir);
        char stamp[64];
        time_t now = time(nullptr);
        struct tm local;
        localtime_r(&now, &local);
        strftime(stamp, sizeof stamp, "%Y%m%d_%H-%M-%S", &local);
        path = dir + "/" + stamp + "-log.txt";
    } else {
        const char* toFile = Options::getString("logToFile");
        if (toFile && std::string_view(toFile) == "true") {
            enabled = true;
            IOSPlatform::makeDirectories(dir);
            path = dir + "/log.txt";
        }
    }
    {
        std::lock_guard guard(shared().lock);
        shared().filePath = path;
    }
    // Switched on after the path is stored, so a thread that sees logging turned on also finds the
    // path.
    gFileEnabled.store(enabled);
}

// Only the switch changes; filePath() keeps returning the last path.
void Logger::closeLogFile() { gFileEnabled.store(false); }
bool Logger::fileEnabled() { return gFileEnabled.load(); }

std::string Logger::filePath() {
    std::lock_guard guard(shared().lock);
    return shared().filePath;
}

void Logger::writeConsole(int threadNumber, std::string_view tag, std::string_view text) {
    std::fprintf(stderr, ":%d:%.*s:%.*s\n", threadNumber, static_cast<int>(tag.size()), tag.data(),
                 static_cast<int>(text.size()), text.data());
    // Called on a copy after the lock is released, so an observer may call setObserver or filePath
    // without deadlock. One just replaced can still receive a line already under way.
    Observer observer;
    {
        std::lock_guard guard(shared().lock);
        observer = shared().observer;
    }
    if (observer) observer(tag, text);
}

void Logger::writeFile(std::string_view tag, std::string_view text) {
    if (!gFileEnabled.load(std::memory_order_relaxed)) return;
    std::string path = filePath();
    // Opened and closed for each line, so no handle is held between lines; when the open fails the
    // line is dropped.
    FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return;
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    struct tm local;
    localtime_r(&tv.tv_sec, &local);
    std::fprintf(f, "[%04d-%02d-%02d %02d:%02d:%02d.%03d]%.*s:%.*s\n", local.tm_year + 1900, local.tm_mon + 1,
                 local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(tv.tv_usec / 1000),
                 static_cast<int>(tag.size()), tag.data(), static_cast<int>(text.size()), text.data());
    std::fclose(f);
}

int Logger::currentThreadNumber() {
    if (tThreadNumber.number == 0) {
        // The number is stored before the attach line goes out, so an observer that logs in turn
        // does not number the thread twice. fetch_add returns the old count, hence the first
        // thread is 1.
        tThreadNumber.number = gThreadCounter.fetch_add(1) + 1;
        writeConsole(tThreadNumber.number, "LarchNative", "thread_attached");
    }
    return tThreadNumber.number;
}

void Logger::setObserver(Observer observer) {
    std::lock_guard guard(shared().lock);
    shared().observer = std::move(observer);
}

}  // namespace larch
