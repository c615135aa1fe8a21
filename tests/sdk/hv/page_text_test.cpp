// Text helpers of the SDK's pages, measured with the real font library.
#include "sdk/hv/core/page_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hv {
namespace {

// Heights come from real font metrics, so the test compares them with each other and fixes no
// numbers.
TEST(TextHeightTest, DefaultsAndWrapping) {
    const std::unique_ptr<platform::FontLibrary> fonts = platform::FontLibrary::create();
    ASSERT_TRUE(fonts);
    const std::string text = "每日签到可领取奖励，连续签到七天还有额外礼包";
    const double at13 = getHeightWithText(*fonts, text, 120, 13);
    EXPECT_GT(at13, 0);
    // A value equal to its own ceiling is whole, so the height is already rounded up.
    EXPECT_EQ(at13, std::ceil(at13));
    // A size of zero or below falls back to 13.
    EXPECT_EQ(getHeightWithText(*fonts, text, 120, 0), at13);
    EXPECT_EQ(getHeightWithText(*fonts, text, 120, -4), at13);
    EXPECT_GT(getHeightWithText(*fonts, text, 120, 30), at13);
    // Narrower boxes wrap into more lines.
    EXPECT_GT(at13, getHeightWithText(*fonts, text, 2000, 13));
    // Nothing to measure is measured as "无".
    const double none = getHeightWithText(*fonts, std::string("无"), 120, 13);
    EXPECT_EQ(getHeightWithText(*fonts, std::nullopt, 120, 13), none);
    EXPECT_EQ(getHeightWithText(*fonts, std::string(), 120, 13), none);
    EXPECT_GT(none, 0);
}

// Ranges are a start and a length in characters: "¥" takes two bytes in UTF-8 but counts as one,
// so "¥6.00" splits into {0, 1} and {1, 4}. The rest carries no font size of its own, and an empty
// price gives an empty string.
TEST(PriceTextTest, OnlyTheFirstCharacterTakesTheFont) {
    platform::ui::TextAttributes font;
    font.fontSize = 12;
    font.bold = true;
    const platform::ui::AttributedString price = getPriceAttribute("¥6.00", font);
    EXPECT_EQ(price.utf8(), "¥6.00");
    const auto first = price.attributesAt(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->first.fontSize, 12);
    EXPECT_EQ(first->second, (platform::ui::TextRange{0, 1}));
    const auto rest = price.attributesAt(1);
    ASSERT_TRUE(rest);
    EXPECT_FALSE(rest->first.fontSize);
    EXPECT_EQ(rest->second, (platform::ui::TextRange{1, 4}));
    EXPECT_TRUE(getPriceAttribute("", font).empty());
}

}  // namespace
}  // namespace hv
