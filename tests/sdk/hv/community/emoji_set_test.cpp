// The emoji set and its escaped forms, and the delete key's sequence scanner.
#include "sdk/hv/community/emoji_set.h"

#include "platform/ui/attributed_text.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using hv::emojiDeleteLength;
using hv::emojiImage;
using hv::emojiText;
using hv::HVStickerDataManager;
using platform::ui::toUtf16;

// The loop walks both lists with one index, so it also proves that dataSource() and allEmojis()
// keep the same order and that emojiText and emojiImage undo each other for every entry.
TEST(EmojiSet, ThirtySevenFormsInOrderEachRoundTripping) {
    const auto& set = HVStickerDataManager::sharedInstance();
    // Both sizes are asserted, not just expected, because the loop below uses an index from one
    // list to read the other.
    ASSERT_EQ(set.dataSource().size(), 37u);
    ASSERT_EQ(set.allEmojis().size(), 37u);
    EXPECT_EQ(set.dataSource().front(), "\\uD83D\\uDE20");
    EXPECT_EQ(set.dataSource().back(), "\\uD83D\\uDE09");
    EXPECT_EQ(set.allEmojis().front().image, "\U0001F620");
    EXPECT_EQ(set.allEmojis()[21].image, "\U0001F601");
    std::set<std::string> distinct;
    for (size_t i = 0; i < set.dataSource().size(); ++i) {
        const std::string& form = set.dataSource()[i];
        const auto& emoji = set.allEmojis()[i];
        // Twelve characters are two escapes of six: a backslash, a "u" and four hex digits for
        // each half of the surrogate pair.
        EXPECT_EQ(form.size(), 12u) << i;
        EXPECT_EQ(emoji.text, form) << i;
        const std::u16string units = toUtf16(emoji.image);
        ASSERT_EQ(units.size(), 2u) << i;
        // Joins the surrogate pair into one code point. For D83D DE20: 0x3D shifted by ten bits is
        // 0xF400, the low half adds 0x220, and with 0x10000 the sum is 0x1F620.
        const char32_t code = 0x10000 + ((char32_t(units[0]) - 0xD800) << 10) + (char32_t(units[1]) - 0xDC00);
        EXPECT_GE(code, 0x1F601u) << i;
        EXPECT_LE(code, 0x1F637u) << i;
        EXPECT_EQ(emojiText(emoji.image), form) << i;
        EXPECT_EQ(emojiImage(form), emoji.image) << i;
        distinct.insert(emoji.image);
    }
    // The range checked above has room for 55 code points, so it can't rule out a repeated emoji;
    // the set does.
    EXPECT_EQ(distinct.size(), 37u);
    EXPECT_EQ(&HVStickerDataManager::sharedInstance(), &set);
}

TEST(EmojiSet, TheCodecReadsOnlyItsOwnForms) {
    struct Case {
        const char* input;
        std::optional<std::string> decoded;
    } cases[] = {
        {"\\uD83D\\uDE20", "\U0001F620"},
        {"\\ud83d\\ude20", "\U0001F620"},
        {"plain ascii", "plain ascii"},
        {"a\\\\b", "a\\b"},
        {"\\u4F60\\u597D", "你好"},
        {"", ""},
        {"\\uD83D", std::nullopt},         // a high surrogate alone
        {"\\uDE20\\uD83D", std::nullopt},  // the pair reversed
        {"\\uD83", std::nullopt},          // three digits
        {"\\uZZZZ", std::nullopt},
        {"\\x41", std::nullopt},
        {"tail\\", std::nullopt},
        {"\xE4\xBD\xA0", std::nullopt},  // bytes above 0x7F
    };
    // An empty input decodes to an empty string, while a malformed one gives nullopt, so callers
    // can tell the two apart.
    for (const auto& c : cases) EXPECT_EQ(emojiImage(c.input), c.decoded) << c.input;
    // Printable ASCII such as the space stays as it is, the backslash is doubled, and both the
    // newline and the Chinese character become escapes with upper-case digits.
    EXPECT_EQ(emojiText("a\\b 你\n"), "a\\\\b \\u4F60\\u000A");
    EXPECT_EQ(emojiImage(emojiText("混合 text \U0001F44D\U0001F3FD")), "混合 text \U0001F44D\U0001F3FD");
}

// The result is how many UTF-16 units to remove, counted back from the caret. What follows the
// caret plays no part: between two emoji, at caret 2, the answer is 2.
TEST(EmojiSet, DeleteTakesTheSequenceEndingAtTheCaret) {
    struct Case {
        const char* name;
        std::string text;
        size_t caret;  // UTF-16 units; npos: the end
        size_t units;
    } cases[] = {
        {"thumbs-up with a skin tone", "ok\U0001F44D\U0001F3FD", std::string::npos, 4},
        {"a flag", "x\U0001F1E8\U0001F1F3", std::string::npos, 4},
        {"a letter", "ab", std::string::npos, 1},
        {"a base with FE0F", "\u2600\uFE0F", std::string::npos, 2},
        {"an emoji base with FE0F", "\U0001F600\uFE0F", std::string::npos, 3},
        {"a base alone", "\U0001F620", std::string::npos, 2},
        {"two flags, the second", "\U0001F1E8\U0001F1F3\U0001F1FA\U0001F1F8", std::string::npos, 4},
        {"the caret between two emoji", "\U0001F620\U0001F621", 2, 2},
        {"a letter before an emoji", "a\U0001F620", 1, 1},
        {"a lone regional indicator: one unit, as the scan finds nothing", "\U0001F1E8", std::string::npos, 1},
        {"the start", "abc", 0, 0},
        {"a caret past the end", "ab", 9, 1},
    };
    for (const auto& c : cases) {
        const std::u16string units = toUtf16(c.text);
        // Only npos is replaced here. The caret 9 in "ab" goes through unchanged, so
        // emojiDeleteLength itself must cope with it, and answers as if it stood at the end.
        const size_t caret = c.caret == std::string::npos ? units.size() : c.caret;
        EXPECT_EQ(emojiDeleteLength(units, caret), c.units) << c.name;
    }
}

}  // namespace
