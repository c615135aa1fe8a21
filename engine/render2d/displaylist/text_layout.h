// Laying out a text field: line breaking at CR/LF, by whole segments, by word-break positions and
// by single characters; placement of the runs inside the text box; background, border and
// underline decorations; the text box. Widths come from a measurer so layout and drawing agree.
#pragma once

#include "engine/render2d/displaylist/text_field_node.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace larch {

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual float measureTextWidth(std::string_view text, const std::string& family, bool bold, bool italic,
                                   float size) = 0;
    // Bytes of the longest prefix that fits in maxWidth, or −1 when all of it fits.
    virtual int32_t cutTextWithWidth(std::string_view text, const std::string& family, bool bold, bool italic,
                                     float maxWidth, float size) = 0;
};

// Lays the field out when needsLayout is set (the layout's lines, slots 5, 6 and 20, sizeOut).
void layoutTextField(TextFieldNode& field, TextMeasurer& measurer);
// Text height + (lines − 1) × line spacing; the font size for a single-line input field.
float textFieldTextHeight(TextFieldNode& field, TextMeasurer& measurer);
// (0, 0, width, height) with the explicit sizes or the laid-out text size.
Rect textFieldBounds(TextFieldNode& field, TextMeasurer& measurer);
void placeTextRuns(TextFieldNode& field, TextMeasurer& measurer);
void updateTextDecorations(TextFieldNode& field);
Rect computeTextBox(TextFieldNode& field, TextMeasurer& measurer);
// What the traversal calls before drawing: layout, placement, decorations and the text box.
void prepareTextField(TextFieldNode& field, TextMeasurer& measurer);

}  // namespace larch
