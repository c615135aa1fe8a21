// A text field node's state as the update stream writes it: 28 numbered property slots, the plain
// text or rich-text runs with their formats, and the default format. Layout and drawing belong to
// the renderer, which reads these and writes the computed slots back.
#pragma once

#include "engine/render2d/displaylist/display_node.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace larch {

class GraphicsNode;

enum TextProperty : int32_t {
    kTextFontSize = 0,
    kTextLineSpacing = 1,
    kTextColor = 2,
    kTextExplicitWidth = 3,
    kTextExplicitHeight = 4,
    kTextWidth = 5,
    kTextHeight = 6,
    kTextFontFamily = 7,
    kTextAlignH = 8,
    kTextAlignV = 9,
    kTextText = 10,
    kTextBold = 11,
    kTextItalic = 12,
    kTextWordWrap = 13,
    kTextFieldType = 16,
    kTextStrokeColor = 17,
    kTextStroke = 18,
    kTextScrollLine = 19,
    kTextLineCount = 20,
    kTextMultiline = 21,
    kTextBorder = 22,
    kTextBorderColor = 23,
    kTextBackground = 24,
    kTextBackgroundColor = 25,
    kTextRichText = 27,
    kTextPropertyCount = 28,
};

// −1 gives 0; any other v gives (v << 8) | 0xFF, the top byte 0xFF as well when v > 0xFFFFFF.
int32_t convertTextColor(int32_t value);

struct TextFormat {
    int32_t textColor = -1;
    int32_t strokeColor = 0;
    float size = 30;
    float stroke = 0;
    int32_t bold = 0;
    int32_t italic = 0;
    int32_t underline = 0;
    std::string fontFamily = "Arial";
};

struct TextRun {
    std::string text;
    std::unique_ptr<TextFormat> format;  // null: the default format
};

// Layout results. A line run keeps a copy of its format so that a later property write cannot
// leave it pointing at freed runs.
struct LineRun {
    std::string text;
    TextFormat format;
    float width = 0;
};

struct TextLine {
    float width = 0;
    float height = 0;
    int32_t charCount = 0;
    std::vector<LineRun> lineRuns;
};

struct PlacedRun {
    float x = 0;
    float y = 0;
    size_t line = 0;
    size_t run = 0;
};

struct UnderlineSegment {
    float x = 0;
    float y = 0;
    float width = 0;
    int32_t color = 0;  // converted 0xRRGGBBAA
};

class TextFieldNode : public DisplayNode {
public:
    explicit TextFieldNode(DisplayList& list);
    ~TextFieldNode() override;

    void setWidth(float width) override;
    void setHeight(float height) override;
    // The explicit size, else the size of the last layout: its text width, and its text height
    // (laidOutTextHeight).
    float getWidth() const override;
    float getHeight() const override;
    // An input field without multiline shows one line of its font size.
    bool isSingleLineInput() const;
    // The text height the last layout leaves: the font size for a one-line input field, else the
    // lines' heights and the spacing between them.
    float laidOutTextHeight() const;
    // The text box, laid out first when the text changed since.
    void measureContentBounds(Rect& rect) override;

    // Writes one property from the words of update command 151 and answers how many it used.
    // Indexes outside 0..27 are ignored; nothing is read past the words given.
    int32_t setProperty(int32_t index, std::span<const int32_t> words);

    float propFloat(int32_t index) const;
    int32_t propInt(int32_t index) const;
    void setPropFloat(int32_t index, float value);
    void setPropInt(int32_t index, int32_t value);

    Rect textBox;
    bool hideText = false;
    std::shared_ptr<RendererResource> textTexture;
    int32_t textDirty = -1;
    int32_t needsLayout = 0;
    std::string fontFamily = "Arial";
    std::string text;
    TextFormat defaultFormat;
    std::unique_ptr<GraphicsNode> decorations;
    std::vector<TextRun> runs;
    std::vector<TextLine> lines;
    std::vector<PlacedRun> placedRuns;
    std::vector<UnderlineSegment> underlines;
    // When set, receives explicit width, explicit height, text width and text height.
    std::array<float, 4>* sizeOut = nullptr;

private:
    int32_t readRichText(std::span<const int32_t> words);

    std::array<int32_t, kTextPropertyCount> props_{};
};

// An inline string (NUL-terminated, padded to whole words) at the start of words: its text and
// the words it takes, floor(length / 4) + 1. False when no NUL lies inside the words.
bool readInlineString(std::span<const int32_t> words, std::string& text, size_t& wordsUsed);

}  // namespace larch
