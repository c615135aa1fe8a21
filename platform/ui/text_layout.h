// Text of labels and buttons laid out with pango over the font library: one routine measures and
// draws, so a label drawn in a measured box fits it. Main thread only.
#pragma once

#include "platform/text/text.h"
#include "platform/ui/geometry.h"

#include <string>
#include <string_view>

typedef struct _cairo cairo_t;

namespace platform::ui {

enum class TextAlignment { Left, Center, Right };

struct TextStyle {
    std::string fontName = "DejaVu Sans";  // a family or a PostScript name our aliases map
    double fontSize = 17;
    bool bold = false;
    Color color = Color::black();
    TextAlignment alignment = TextAlignment::Left;
    double lineSpacing = 0;
    // Negative: filled and outlined; positive: outlined only; in percent of the font size.
    double strokeWidth = 0;
    Color strokeColor = Color::black();
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// The box text is laid out in. A width of 0 or less lays it out as one unwrapped line; lines
// beyond `maxLines` (0: no limit) or past a positive `height` when `truncateLastLine` are cut,
// the last kept line ending in an ellipsis.
struct TextBox {
    double width = 0;
    double height = 0;
    int maxLines = 0;
    bool truncateLastLine = false;
};

// The laid-out size of the text, each side rounded up; 0 × 0 for empty text.
Size measureText(FontLibrary& fonts, std::string_view text, const TextStyle& style, const TextBox& box);
// Draws the text in `rect`, laid out in a box of the rect's width (and height, truncating) with
// `maxLines`, centred vertically as a label centres its text.
void drawText(cairo_t* cr, FontLibrary& fonts, std::string_view text, const TextStyle& style, const Rect& rect,
              int maxLines);

}  // namespace platform::ui
