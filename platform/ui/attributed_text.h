// Attributed text: UTF-16 text with runs of attributes (font, colour, pattern fill, stroke,
// shadow, strike and underline, link, inline image, paragraph style). Ranges count UTF-16 units,
// as the callers' character indexes do. Unset attributes fall back to the showing view's style.
#pragma once

#include "platform/ui/geometry.h"
#include "platform/ui/image_library.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

enum class TextAlignment { Left, Center, Right };

// How a paragraph's lines break or are cut when they do not fit.
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

// [location, location + length) in UTF-16 units.
struct TextRange {
    size_t location = 0;
    size_t length = 0;
    size_t end() const { return location + length; }
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

struct TextShadow {
    Size offset;  // points, positive y downwards
    double blur = 0;
    Color color{0, 0, 0, 1.0 / 3};
    friend bool operator==(const TextShadow&, const TextShadow&) = default;
};

// A picture drawn as one character. The bounds' origin is relative to the baseline, a positive y
// raising it (so a negative y lowers the picture below the baseline).
struct TextAttachment {
    std::string imageName;
    std::shared_ptr<const Image> image;  // null draws the missing-art placeholder
    Rect bounds;
    friend bool operator==(const TextAttachment& x, const TextAttachment& y) {
        return x.imageName == y.imageName && x.bounds == y.bounds;
    }
};

struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::Left;
    double lineSpacing = 0;
    double firstLineHeadIndent = 0;
    LineBreakMode lineBreak = LineBreakMode::WordWrap;
    friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

struct TextAttributes {
    std::optional<std::string> fontName;
    std::optional<double> fontSize;
    std::optional<bool> bold;
    std::optional<Color> color;
    // A picture tiled as the glyphs' fill (its name, for the tree dump, and its pixels).
    std::optional<std::string> patternImageName;
    std::shared_ptr<const Image> patternImage;
    // Percent of the font size. Negative: filled and outlined; positive: outlined only.
    std::optional<double> strokeWidth;
    std::optional<Color> strokeColor;
    std::optional<TextShadow> shadow;
    std::optional<bool> strikethrough;
    std::optional<bool> underline;
    std::optional<std::string> link;
    std::optional<TextAttachment> attachment;
    std::optional<ParagraphStyle> paragraph;
    // The text a run stands for when read back as plain text (an emoji picked from a keyboard).
    std::optional<std::string> backingText;

    // These attributes with every attribute that `over` sets replacing this one's.
    TextAttributes mergedWith(const TextAttributes& over) const;
    friend bool operator==(const TextAttributes& x, const TextAttributes& y) = default;
};

class AttributedString {
public:
    struct Run {
        size_t length = 0;  // UTF-16 units, never 0
        TextAttributes attributes;
        friend bool operator==(const Run&, const Run&) = default;
    };

    AttributedString() = default;
    explicit AttributedString(std::string_view utf8, const TextAttributes& attributes = {});

    // An attributed string of one inline picture (U+FFFC carrying the attachment).
    static AttributedString attachment(TextAttachment attachment);

    const std::u16string& text() const { return text_; }
    std::string utf8() const;
    size_t length() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    const std::vector<Run>& runs() const { return runs_; }

    void append(const AttributedString& other);
    void append(std::string_view utf8, const TextAttributes& attributes = {});
    // Merges the attributes into the range (clamped to the text).
    void addAttributes(const TextAttributes& attributes, TextRange range);
    // Replaces all attributes of the range (clamped).
    void setAttributes(const TextAttributes& attributes, TextRange range);
    void deleteCharacters(TextRange range);
    // Replaces the range (clamped) with plain text taking `attributes`.
    void replaceCharacters(TextRange range, std::string_view utf8, const TextAttributes& attributes);

    // The attributes at a UTF-16 index, with the range of the run holding them; nothing past the end.
    std::optional<std::pair<TextAttributes, TextRange>> attributesAt(size_t index) const;
    // The text with every run that has a backing text replaced by it.
    std::string plainText() const;
    // The first paragraph style in the text, if any.
    std::optional<ParagraphStyle> paragraphStyle() const;

    // {"text", "runs": [{"range": [location, length], ...set attributes}]} for tree dumps.
    void describe(nlohmann::json& out) const;

    friend bool operator==(const AttributedString&, const AttributedString&) = default;

private:
    // Splits runs so that one starts at `index`; answers that run's position.
    size_t splitAt(size_t index);
    void mergeNeighbours();

    std::u16string text_;
    std::vector<Run> runs_;
};

// UTF-8 and UTF-16 conversions that replace invalid sequences instead of failing.
std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

}  // namespace platform::ui
