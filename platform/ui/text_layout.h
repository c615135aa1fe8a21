// Text of labels, buttons, fields and text views laid out with pango over the font library: one
// routine measures, draws and hit-tests plain and attributed text, so text drawn in a measured box
// fits it. Main thread only.
#pragma once

#include "platform/text/text.h"
#include "platform/ui/attributed_text.h"
#include "platform/ui/geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;

namespace platform::ui {

// The look of text where its runs set nothing else.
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
// the last kept line ending in an ellipsis (or as `lineBreak` cuts it).
struct TextBox {
    double width = 0;
    double height = 0;
    int maxLines = 0;
    bool truncateLastLine = false;
    LineBreakMode lineBreak = LineBreakMode::WordWrap;
    friend bool operator==(const TextBox&, const TextBox&) = default;
};

class TextLayoutCache;

// The laid-out size of the text, each side rounded up; 0 × 0 for empty text. With a cache, a text
// measured or drawn as before keeps its layout.
Size measureText(FontLibrary& fonts, std::string_view text, const TextStyle& style, const TextBox& box);
Size measureText(FontLibrary& fonts, const AttributedString& text, const TextStyle& style, const TextBox& box,
                 TextLayoutCache* cache = nullptr);

// Options of boundingRect, combinable.
enum TextMeasureOption : unsigned {
    // Lines break at the box width; without it the text is measured as one line.
    kUsesLineFragmentOrigin = 1,
    // With a finite box height, lines past it are cut and the last kept one ends in an ellipsis.
    kTruncatesLastVisibleLine = 2,
};
// The rect the text takes in a box (a height of 0, negative or infinite: unbounded), at the
// origin, with its size ceiled.
Rect boundingRect(FontLibrary& fonts, const AttributedString& text, const TextStyle& style, Size box, unsigned options);

// The lines the text is laid out in within a width (0: lines end only at line breaks), as labels
// draw it uncut; an empty text is one line, and a final line break starts another.
int lineCount(FontLibrary& fonts, std::string_view text, const TextStyle& style, double width);

// The height of one line of the style's font (ascent plus descent), not rounded.
double lineHeight(FontLibrary& fonts, const TextStyle& style);

// How text sits in the rect it is drawn in: centred vertically (labels, buttons, fields) or from
// the top (text views).
enum class VerticalPlacement { Centre, Top };

// Texts laid out for drawing, kept so that a text drawn again as it was (a wheel's slot names
// under each lit step) is not laid out again. Holds the most recently drawn few short ones; text
// with pictures in it is not kept, as a picture can change under its name.
class TextLayoutCache {
public:
    TextLayoutCache();
    ~TextLayoutCache();
    TextLayoutCache(const TextLayoutCache&) = delete;
    TextLayoutCache& operator=(const TextLayoutCache&) = delete;

    // The most layouts kept: a wheel or a list of tiles draws a few dozen texts again and again.
    static constexpr size_t kCapacity = 64;
    // The longest text kept, in UTF-16 units: a label's or a title's, not a page of text.
    static constexpr size_t kMaxKeptLength = 1024;

    struct Entry;
    // The kept layout of the text, made and kept when there is none.
    const Entry& laidOut(FontLibrary& fonts, const AttributedString& text, const TextStyle& style, const TextBox& box);
    size_t size() const { return entries_.size(); }

private:
    std::vector<std::unique_ptr<Entry>> entries_;  // the most recently drawn last
    std::unique_ptr<Entry> uncached_;
};

// Draws the text laid out in a box of the rect's width (and height, truncating) with `maxLines`.
void drawText(cairo_t* cr, FontLibrary& fonts, std::string_view text, const TextStyle& style, const Rect& rect,
              int maxLines);
// With a cache, a text drawn as before keeps its layout.
void drawText(cairo_t* cr, FontLibrary& fonts, const AttributedString& text, const TextStyle& style, const Rect& rect,
              const TextBox& box, VerticalPlacement placement, TextLayoutCache* cache = nullptr);

// The UTF-16 index of the character under the point of text drawn as drawText draws it; nothing
// when the point is beside every character.
std::optional<size_t> characterIndexAt(FontLibrary& fonts, const AttributedString& text, const TextStyle& style,
                                       const Rect& rect, const TextBox& box, VerticalPlacement placement, Point point);

}  // namespace platform::ui
