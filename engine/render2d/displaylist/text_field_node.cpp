// Text field property slots, plain and rich text as the update stream writes them.
#include "engine/render2d/displaylist/text_field_node.h"

#include "engine/render2d/displaylist/display_list.h"
#include "engine/render2d/displaylist/graphics_node.h"

#include <bit>
#include <cstring>

namespace larch {

// Holds a text field's properties as 32-bit slots and decodes the words of the update stream into
// them. setProperty is the entry for the stream: it marks the layout stale, then stores a number,
// converts a colour, reads an inline string or hands rich text to readRichText, and returns the
// words used so the caller can step on. Floats share the integer slots as bit patterns, so a slot
// must be read with the accessor of its type. Explicit sizes of -1 mean unset, and the size
// getters then fall back to the results of the last layout.
int32_t convertTextColor(int32_t value) {
    // Without this case the shift below would turn -1 into 0xFFFFFFFF instead of 0.
    if (value == -1) return 0;
    // 0x112233 becomes 0x112233FF.
    uint32_t converted = (static_cast<uint32_t>(value) << 8) | 0xFFu;
    if (value > 0xFFFFFF) converted |= 0xFF000000u;
    return static_cast<int32_t>(converted);
}

// On failure text and wordsUsed are left untouched, so the caller can choose its own fallback.
bool readInlineString(std::span<const int32_t> words, std::string& text, size_t& wordsUsed) {
    const size_t bytes = words.size() * sizeof(int32_t);
    const auto* data = reinterpret_cast<const char*>(words.data());
    const void* nul = bytes ? std::memchr(data, 0, bytes) : nullptr;
    if (!nul) return false;
    const auto length = static_cast<size_t>(static_cast<const char*>(nul) - data);
    text.assign(data, length);
    // The NUL counts towards the size: "abc" takes 1 word, "abcd" takes 2 and an empty string 1.
    wordsUsed = length / 4 + 1;
    return true;
}

// The slots are written directly, so the colour -1 is stored unconverted; slots not named here
// start at 0.
TextFieldNode::TextFieldNode(DisplayList& list) : DisplayNode(list, kNodeTextField) {
    setPropFloat(kTextFontSize, 30);
    setPropInt(kTextColor, -1);
    setPropFloat(kTextExplicitWidth, -1);
    setPropFloat(kTextExplicitHeight, -1);
    setPropFloat(kTextWidth, 0);
    setPropFloat(kTextHeight, 0);
    setPropFloat(kTextStroke, 0);
    setPropInt(kTextBackgroundColor, 0xFFFFFF);
    // One empty run in the default format, the same shape that setting an empty plain text leaves.
    runs.emplace_back();
}

// Defined here because the header only forward declares GraphicsNode, and destroying the
// unique_ptr to it needs the complete type.
TextFieldNode::~TextFieldNode() = default;

float TextFieldNode::propFloat(int32_t index) const { return std::bit_cast<float>(props_[static_cast<size_t>(index)]); }
int32_t TextFieldNode::propInt(int32_t index) const { return props_[static_cast<size_t>(index)]; }
void TextFieldNode::setPropFloat(int32_t index, float value) { props_[static_cast<size_t>(index)] = std::bit_cast<int32_t>(value); }
void TextFieldNode::setPropInt(int32_t index, int32_t value) { props_[static_cast<size_t>(index)] = value; }

void TextFieldNode::setWidth(float width) {
    DisplayNode::setWidth(width);
    // An unchanged width leaves the text clean, unlike setProperty, which marks it dirty on each
    // accepted write.
    if (propFloat(kTextExplicitWidth) != width) {
        textDirty = 1;
        setPropFloat(kTextExplicitWidth, width);
        if (sizeOut) (*sizeOut)[0] = width;
    }
}

void TextFieldNode::setHeight(float height) {
    DisplayNode::setHeight(height);
    if (propFloat(kTextExplicitHeight) != height) {
        textDirty = 1;
        setPropFloat(kTextExplicitHeight, height);
        if (sizeOut) (*sizeOut)[1] = height;
    }
}

float TextFieldNode::getWidth() const {
    const float explicitValue = propFloat(kTextExplicitWidth);
    return explicitValue != -1 ? explicitValue : propFloat(kTextWidth);
}

float TextFieldNode::getHeight() const {
    const float explicitValue = propFloat(kTextExplicitHeight);
    return explicitValue != -1 ? explicitValue : laidOutTextHeight();
}

bool TextFieldNode::isSingleLineInput() const { return propInt(kTextFieldType) == 1 && propInt(kTextMultiline) == 0; }

float TextFieldNode::laidOutTextHeight() const {
    if (isSingleLineInput()) return propFloat(kTextFontSize);
    const auto lineCount = static_cast<int64_t>(lines.size());
    // With no lines the count minus one would be negative and subtract a spacing.
    if (lineCount == 0) return propFloat(kTextHeight);
    // The product in integers, as the spacing is an integer slot.
    const int64_t spacing = (lineCount - 1) * propInt(kTextLineSpacing);
    // Three lines with a height of 90 and a spacing of 4 give 90 + 2 * 4 = 98.
    return propFloat(kTextHeight) + static_cast<float>(spacing);
}

// Either flag is enough: setWidth and setHeight raise textDirty alone, setProperty raises both.
void TextFieldNode::measureContentBounds(Rect& rect) {
    // Measured before it is drawn (under a mask, a filter or a cached parent), as drawing lays it out.
    if (needsLayout != 0 || textDirty != 0) list().layOutText(*this);
    rect = textBox;
}

int32_t TextFieldNode::setProperty(int32_t index, std::span<const int32_t> words) {
    if (index < 0 || index >= kTextPropertyCount || words.empty()) return 0;
    textDirty = 1;
    needsLayout = 1;
    switch (index) {
    case kTextRichText:
        return readRichText(words);
    case kTextFontFamily:
    case kTextText: {
        std::string value;
        size_t used = 0;
        // A string without its NUL ends at the last word the command gave.
        if (!readInlineString(words, value, used)) {
            value.assign(reinterpret_cast<const char*>(words.data()), words.size() * sizeof(int32_t));
            used = words.size();
        }
        if (index == kTextFontFamily) {
            // A name without a custom font path is kept as it is.
            const std::string* path = list().customFontPath(value);
            fontFamily = path ? *path : value;
        } else {
            text = value;
            // Plain text replaces earlier rich runs with a single run; its null format selects the
            // default one.
            runs.clear();
            runs.push_back(TextRun{value, nullptr});
        }
        return static_cast<int32_t>(used);
    }
    case kTextColor:
    case kTextStrokeColor:
        setPropInt(index, convertTextColor(words[0]));
        return 1;
    default:
        // Float properties arrive as bit patterns too, so storing the raw word suits both kinds
        // and propFloat reads it back correctly.
        setPropInt(index, words[0]);
        if (sizeOut && index == kTextExplicitWidth) (*sizeOut)[0] = propFloat(index);
        if (sizeOut && index == kTextExplicitHeight) (*sizeOut)[1] = propFloat(index);
        return 1;
    }
}

// The words are a run count, then for each run a flag, with flag 1 seven format words and a font
// name, and last the text. setProperty has made sure that words[0] exists.
int32_t TextFieldNode::readRichText(std::span<const int32_t> words) {
    const int32_t count = words[0];
    size_t position = 1;
    std::vector<TextRun> parsed;
    // Each run takes at least two words, so the count can ask for no more than the words hold.
    for (int32_t i = 0; i < count && position < words.size(); ++i) {
        TextRun run;
        // The cursor moves through the run while position stays at its start, so a break drops the
        // incomplete run and the words it took are not counted.
        size_t cursor = position;
        const int32_t flag = words[cursor++];
        if (flag == 1) {
            if (words.size() - cursor < 7) break;
            auto format = std::make_unique<TextFormat>();
            format->textColor = convertTextColor(words[cursor]);
            format->strokeColor = convertTextColor(words[cursor + 1]);
            format->size = std::bit_cast<float>(words[cursor + 2]);
            format->stroke = std::bit_cast<float>(words[cursor + 3]);
            format->bold = words[cursor + 4];
            format->italic = words[cursor + 5];
            format->underline = words[cursor + 6];
            cursor += 7;
            size_t used = 0;
            if (!readInlineString(words.subspan(cursor), format->fontFamily, used)) break;
            cursor += used;
            // -1 takes the field's value as it is now; a later change to the field's slot does not
            // reach this run. Size, colours and underline have no such fallback.
            if (format->stroke == -1) format->stroke = propFloat(kTextStroke);
            if (format->bold == -1) format->bold = propInt(kTextBold);
            if (format->italic == -1) format->italic = propInt(kTextItalic);
            if (format->fontFamily.empty()) format->fontFamily = fontFamily;
            run.format = std::move(format);
        }
        size_t used = 0;
        if (cursor >= words.size() || !readInlineString(words.subspan(cursor), run.text, used)) break;
        cursor += used;
        parsed.push_back(std::move(run));
        position = cursor;
    }
    // The old runs are replaced even when parsing stopped early or the count is 0 or less.
    runs = std::move(parsed);
    // One unformatted run "Hi" uses 3 words: the count, the flag and one word of text.
    return static_cast<int32_t>(position);
}

}  // namespace larch
