// splitString.
#include "engine/core/script/split_string.h"

namespace larch {

// Cuts a text by searching again from just past the last separator found, so "a,,b" cut at a comma
// gives "a", "" and "b".
std::vector<std::string> splitString(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        pieces.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
    pieces.emplace_back(text.substr(start));
    return pieces;
}

}  // namespace larch
