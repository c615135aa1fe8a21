// The comment bar's emoji: the fixed set of 37 (HVStickerDataManager, HVEmoji), the codec of
// their stored "\uXXXX" forms, and the scanner that finds how many UTF-16 units the delete key
// takes before the caret. Any thread; the set is made once and never changes.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hv {

struct HVEmoji {
    // The emoji itself, UTF-8.
    std::string image;
    // Its stored escaped form ("\uD83D\uDE20").
    std::string text;
};

class HVStickerDataManager {
public:
    static constexpr size_t kCount = 37;
    static const HVStickerDataManager& sharedInstance();

    // The escaped forms, in the keyboard's order.
    const std::vector<std::string>& dataSource() const { return dataSource_; }
    const std::vector<HVEmoji>& allEmojis() const { return allEmojis_; }

private:
    HVStickerDataManager();
    std::vector<std::string> dataSource_;
    std::vector<HVEmoji> allEmojis_;
};

// Reads the text as seven-bit ASCII in which "\uXXXX" (four hexadecimal digits) stands for one
// UTF-16 unit and "\\" for a backslash; answers the UTF-8 text. None for any other byte above
// 0x7F or backslash sequence, or for units that do not pair into characters.
std::optional<std::string> emojiImage(std::string_view escaped);
// The inverse: every character outside printable ASCII, and the backslash, written as its UTF-16
// units in upper-case "\uXXXX" forms ("\\" for the backslash).
std::string emojiText(std::string_view utf8);

// The UTF-16 units the delete key removes before `caret`: the emoji sequence (a flag, a base with
// a skin tone, a base with U+FE0F, a base alone) that ends there when the scan from the start
// finds one, else 1. 0 at the start.
size_t emojiDeleteLength(std::u16string_view text, size_t caret);

}  // namespace hv
