// The engine log's lines captured while an object lives (workers log too, so it is thread-safe),
// optionally with the level threshold lowered for that time.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace larch::testing {

struct LogLine {
    std::string tag;
    std::string text;
};

class LogCapture {
public:
    // With a level, the threshold is set to it and restored at the end. The observer is removed
    // at the end (the log has one observer; an inner capture takes it over).
    explicit LogCapture(std::optional<int> level = std::nullopt);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Installs this capture as the log's observer again (after something else took it over).
    void listen();

    std::vector<LogLine> all() const;
    bool empty() const;
    void clear();
    // The texts of the lines whose tag is `tag`.
    std::vector<std::string> lines(std::string_view tag) const;
    // A line whose tag is `tag` and whose text contains `fragment`.
    bool contains(std::string_view tag, std::string_view fragment) const;
    // A line whose tag contains `tagPart` (so "ERROR" also finds "JS:ERROR") and whose text contains `part`.
    bool has(std::string_view tagPart, std::string_view part) const;

private:
    std::optional<int> previousLevel_;
    mutable std::mutex lock_;
    std::vector<LogLine> lines_;
};

}  // namespace larch::testing
