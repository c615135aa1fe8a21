// The built-in scripts as the launch runs them: the block inflated for the length of one launch,
// each script a NUL-terminated text with its source URL.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace larch {

struct BuiltinScript {
    std::string url;
    std::string_view source;  // within the inflated text; NUL-terminated there
};

class BuiltinScripts {
public:
    static constexpr std::string_view kMarkupParserUrl = "larch://native/ZXMLParser.js";
    static constexpr std::string_view kMiniGameAdapterUrl = "larch://native/WAGame.js";
    static constexpr std::string_view kWebAdapterUrl = "larch://native/WebGame.js";

    // Inflates the block compiled into the program; false, logged, and no scripts when the block
    // does not inflate to its recorded size or holds fewer texts than names.
    bool inflate();
    const std::vector<BuiltinScript>& scripts() const { return scripts_; }
    // The script of that source URL, or null.
    const BuiltinScript* find(std::string_view url) const;
    // Bytes of the inflated text (each script's NUL included).
    size_t inflatedSize() const { return text_.size(); }

private:
    std::string text_;
    std::vector<BuiltinScript> scripts_;
};

}  // namespace larch
