// The general pasteboard: one text, set and read on the main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Pasteboard {
public:
    void setString(std::string_view text) {
        text_ = std::string(text);
        ++changeCount_;
    }
    // None until something was set.
    const std::optional<std::string>& string() const { return text_; }
    // Grows by one with every set, so a reader can tell a change from the same text set again.
    std::uint64_t changeCount() const { return changeCount_; }

private:
    std::optional<std::string> text_;
    std::uint64_t changeCount_ = 0;
};

}  // namespace platform
