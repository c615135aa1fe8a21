// The engine's log: printf-style lines with a level tag to the console and, when enabled, a file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace larch {

enum LogLevel : int { LOG_DEBUG = 0, LOG_INFO = 1, LOG_WARNING = 2, LOG_ERROR = 3, LOG_ALWAYS = 4 };

class Logger {
public:
    static void print(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Script console line (levels 0-3); never filtered by the threshold.
    static void printJS(int level, std::string_view text);

    static void setLevel(int threshold);
    static int level();

    // Chooses the log file at launch: a new timestamped file in debug mode, else "log.txt"
    // when the option "logToFile" is exactly "true". workDirectory ends in "/".
    static void openLogFile(bool debugMode, std::string_view workDirectory);
    static void closeLogFile();
    static bool fileEnabled();
    static std::string filePath();

    static void writeConsole(int threadNumber, std::string_view tag, std::string_view text);
    static void writeFile(std::string_view tag, std::string_view text);
    static int currentThreadNumber();

    // Sees every line written to the console sink (tag, text); for tests and the on-screen log.
    using Observer = std::function<void(std::string_view tag, std::string_view text)>;
    static void setObserver(Observer observer);
};

}  // namespace larch

#define LARCH_LOGD(...) ::larch::Logger::print(::larch::LOG_DEBUG, __VA_ARGS__)
#define LARCH_LOGI(...) ::larch::Logger::print(::larch::LOG_INFO, __VA_ARGS__)
#define LARCH_LOGW(...) ::larch::Logger::print(::larch::LOG_WARNING, __VA_ARGS__)
#define LARCH_LOGE(...) ::larch::Logger::print(::larch::LOG_ERROR, __VA_ARGS__)
