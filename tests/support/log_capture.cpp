// Capturing the engine log through its one observer.
#include "tests/support/log_capture.h"

#include "engine/core/logger.h"

namespace larch::testing {

// Collects log lines through the logger's observer, which appends to a list that the queries read
// under the same lock. The old level is kept only when a new one is asked for, so the destructor
// knows whether to restore it.
LogCapture::LogCapture(std::optional<int> level) {
    if (level) {
        previousLevel_ = Logger::level();
        Logger::setLevel(*level);
    }
    listen();
}

void LogCapture::listen() {
    Logger::setObserver([this](std::string_view tag, std::string_view text) {
        std::lock_guard guard(lock_);
        // The views are copied into strings because the list outlives the call.
        lines_.push_back({std::string(tag), std::string(text)});
    });
}

LogCapture::~LogCapture() {
    // The observer holds this object's address, so it is removed before the members go.
    Logger::setObserver(nullptr);
    if (previousLevel_) Logger::setLevel(*previousLevel_);
}

std::vector<LogLine> LogCapture::all() const {
    std::lock_guard guard(lock_);
    // A copy, so the caller can walk it while other threads go on logging.
    return lines_;
}

bool LogCapture::empty() const {
    std::lock_guard guard(lock_);
    return lines_.empty();
}

void LogCapture::clear() {
    std::lock_guard guard(lock_);
    lines_.clear();
}

std::vector<std::string> LogCapture::lines(std::string_view tag) const {
    std::lock_guard guard(lock_);
    std::vector<std::string> texts;
    for (const LogLine& line : lines_)
        if (line.tag == tag) texts.push_back(line.text);
    return texts;
}

bool LogCapture::contains(std::string_view tag, std::string_view fragment) const {
    std::lock_guard guard(lock_);
    for (const LogLine& line : lines_)
        if (line.tag == tag && line.text.find(fragment) != std::string::npos) return true;
    return false;
}

bool LogCapture::has(std::string_view tagPart, std::string_view part) const {
    std::lock_guard guard(lock_);
    for (const LogLine& line : lines_)
        if (line.tag.find(tagPart) != std::string::npos && line.text.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace larch::testing
