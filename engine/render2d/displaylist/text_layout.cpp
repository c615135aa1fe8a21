// Text field layout, placement, decorations and text box.
#include "engine/render2d/displaylist/text_layout.h"

#include "engine/core/logger.h"
#include "engine/render2d/displaylist/display_list.h"
#include "engine/render2d/displaylist/graphics_node.h"
#include "engine/render2d/displaylist/text_word_breaks.h"

#include <algorithm>
#include <cmath>

namespace larch {
namespace {

// A run's format with the inherited values taken from the default format.
TextFormat resolvedFormat(const TextRun& run, const TextFormat& base) {
    // A run without a format of its own takes the default one whole; otherwise −1 and an empty
    // family name mean "not given" and are filled in field by field. Colours and underline are not
    // merged here: placeTextRuns does its own fallback for an underline's colour.
    if (!run.format) return base;
    TextFormat format = *run.format;
    if (format.size == -1) format.size = base.size;
    if (format.stroke == -1) format.stroke = base.stroke;
    if (format.bold == -1) format.bold = base.bold;
    if (format.italic == -1) format.italic = base.italic;
    if (format.fontFamily.empty()) format.fontFamily = base.fontFamily;
    return format;
}

// Bytes of the first composed character: one code point and the combining marks after it.
size_t firstCharacterBytes(std::string_view text) {
    // Decodes the code point at a byte offset and reports its byte length. The length comes from
    // the lead byte and is clipped to the text, so a sequence cut off at the end reads nothing
    // past it. A stray continuation byte counts as length 1, which keeps the scan advancing.
    auto codePointAt = [&](size_t at, size_t& length) -> uint32_t {
        const auto lead = static_cast<unsigned char>(text[at]);
        length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        length = std::min(length, text.size() - at);
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 2, 3 or 4
        // bytes. E2 83 A3 gives 2, then 0x83, then 0x20E3.
        uint32_t value = length == 1 ? lead : lead & (0x3Fu >> (length - 1));
        for (size_t i = 1; i < length; ++i) value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
        return value;
    };
    if (text.empty()) return 0;
    size_t length = 0;
    codePointAt(0, length);
    size_t end = length;
    while (end < text.size()) {
        size_t next = 0;
        const uint32_t c = codePointAt(end, next);
        // Combining diacritics, the zero-width joiner, variation selectors and combining marks for
        // symbols stay with the character before them. "e" followed by U+0301 yields 3 bytes, so a
        // forced break cannot part the accent from its letter.
        const bool combining = (c >= 0x300 && c <= 0x36F) || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) ||
                               (c >= 0x20D0 && c <= 0x20FF);
        if (!combining) break;
        end += next;
    }
    return end;
}

// Fills field.lines from the runs, which must be given to run() in order, with one finish() at the
// end. The last line of a run stays open, so the next run continues on it at x_; a line may
// therefore hold pieces in several formats.
class LineBreaker {
public:
    LineBreaker(TextFieldNode& field, TextMeasurer& measurer)
        : field_(field), measurer_(measurer), maxWidth_(field.propFloat(kTextExplicitWidth)),
          wordWrap_(field.propInt(kTextWordWrap) > 0) {}

    // Cuts the run at its line breaks and hands each piece to segment(). A break closes the line,
    // while the end of the text leaves it open. Text ending in a break gets one more pass with an
    // empty piece, which opens a blank line of the run's font size.
    void run(const TextRun& run) {
        format_ = resolvedFormat(run, field_.defaultFormat);
        const std::string_view text = run.text;
        if (text.empty()) return;
        // The offsets count from the start of the whole run, not of a piece, which is why
        // segment() is also told where its piece starts.
        breaks_ = wordWrap_ ? findWordBreaks(text) : std::vector<int32_t>{};
        size_t at = 0;
        while (true) {
            const size_t end = std::min(text.find_first_of("\r\n", at), text.size());
            segment(text.substr(at, end - at), at);
            if (end == text.size()) break;
            at = end + 1;
            // Two different break characters in a row, CR LF or LF CR, are one break; two equal
            // ones are two. "a\r\nb" gives two lines, "a\n\nb" three with a blank one between.
            if (at < text.size() && (text[at] == '\r' || text[at] == '\n') && text[at] != text[end]) ++at;
            closeLine();
        }
    }

    // Closes the line the last run left open, without which its width and height would be missing
    // from the totals. The height stored is the sum of the line heights, without line spacing.
    void finish() {
        if (open_) closeLine();
        field_.setPropFloat(kTextWidth, textWidth_);
        field_.setPropFloat(kTextHeight, textHeight_);
    }

private:
    float measure(std::string_view text) {
        return measurer_.measureTextWidth(text, fontPath(), format_.bold == 1, format_.italic == 1, format_.size);
    }
    std::string fontPath() const {
        // A family registered as a custom font is measured by its path, any other by its name.
        const std::string* path = field_.list().customFontPath(format_.fontFamily);
        return path ? *path : format_.fontFamily;
    }

    void openLine() {
        if (open_) return;
        field_.lines.emplace_back();
        open_ = true;
        x_ = 0;
    }

    // The line's width is the pen position reached, and the field's text width is the widest line
    // so far.
    void closeLine() {
        openLine();  // a line break with no open line still makes an (empty) line
        TextLine& line = field_.lines.back();
        line.width = x_;
        textWidth_ = std::max(textWidth_, x_);
        textHeight_ += line.height;
        open_ = false;
        x_ = 0;
    }

    // Appends a piece to the open line, so openLine() must have run before. An empty piece adds no
    // run, and charCount counts UTF-8 bytes, not characters.
    void place(std::string_view text, float width) {
        TextLine& line = field_.lines.back();
        if (!text.empty()) line.lineRuns.push_back(LineRun{std::string(text), format_, width});
        line.charCount += static_cast<int32_t>(text.size());
        x_ += width;
    }

    // The longest prefix of rest ending at a break position that fits in the space left; 0 when none.
    // `rest` is known not to fit, so the positions inside it are the candidates.
    size_t fittingWordPrefix(std::string_view rest, size_t restStart, float space) {
        // Moves the run-based offsets to rest. The start itself is left out, as a zero-length
        // prefix would make no progress, and so is the end, as the whole is known not to fit. With
        // breaks 0, 2, 3, 5, 6, 8 and a rest of 8 bytes from 0, the candidates are 2, 3, 5 and 6.
        const auto first = std::upper_bound(breaks_.begin(), breaks_.end(), static_cast<int32_t>(restStart));
        const auto last = std::lower_bound(first, breaks_.end(), static_cast<int32_t>(restStart + rest.size()));
        size_t low = 0;
        size_t high = static_cast<size_t>(last - first);
        size_t found = 0;
        // Binary search for the last candidate that fits, relying on the width not shrinking as
        // the prefix grows. If 5 bytes fit and 6 do not, it tries 5, then 6, and returns 5.
        while (low < high) {
            const size_t mid = (low + high) / 2;
            const size_t candidate = static_cast<size_t>(first[static_cast<std::ptrdiff_t>(mid)]) - restStart;
            if (measure(rest.substr(0, candidate)) <= space) {
                found = candidate;
                low = mid + 1;
            } else {
                high = mid;
            }
        }
        return found;
    }

    // The shortest prefix of rest, of a length doubled from a few characters, that does not fit on
    // the line; all of rest (with `width` its width) when it fits. A line then measures about what
    // it holds, however long the text after it.
    std::string_view overflowingPrefix(std::string_view rest, float& width) {
        // For 100 bytes of ASCII that fit, the probes are 32, 64 and 100 bytes. Each end is moved
        // past continuation bytes, so no code point is measured in halves.
        size_t length = kFirstProbeBytes;
        while (true) {
            size_t end = std::min(length, rest.size());
            while (end < rest.size() && (static_cast<unsigned char>(rest[end]) & 0xC0) == 0x80) ++end;
            const std::string_view prefix = rest.substr(0, end);
            width = measure(prefix);
            if (x_ + width > maxWidth_ || end == rest.size()) return prefix;
            length = end * 2;
        }
    }

    // Places one piece without line breaks, over as many lines as it needs. Each pass places all
    // that is left and returns, places a prefix and closes the line, or closes a line with no room
    // and tries again on a fresh one. restStart is the offset of rest in the run's text.
    void segment(std::string_view rest, size_t restStart) {
        while (true) {
            openLine();
            TextLine& line = field_.lines.back();
            // A line is as high as its largest font size. This is done before anything is placed,
            // so that a blank line gets a height too.
            line.height = std::max(line.height, format_.size);
            // An explicit width of −1 sets no limit, so the piece stays on one line whatever word
            // wrap says.
            if (maxWidth_ == -1) {
                place(rest, measure(rest));
                return;
            }
            const float space = maxWidth_ - x_;
            float width = 0;
            const std::string_view probe = overflowingPrefix(rest, width);
            // Both tests are needed: the probe may cover all of rest and still be too wide.
            if (probe.size() == rest.size() && x_ + width <= maxWidth_) {
                place(rest, width);
                return;
            }
            // Searching the probe instead of rest loses nothing, since a prefix that fits is
            // shorter than the probe. A result of 0, also given without word wrap, leads to the
            // cut by characters.
            size_t take = wordWrap_ ? fittingWordPrefix(probe, restStart, space) : 0;
            if (take == 0) {
                int32_t cut = measurer_.cutTextWithWidth(probe, fontPath(), format_.bold == 1, format_.italic == 1,
                                                         space, format_.size);
                // The cutter found all of the probe to fit after all: it decides on the whole rest.
                if (cut == -1 && probe.size() < rest.size())
                    cut = measurer_.cutTextWithWidth(rest, fontPath(), format_.bold == 1, format_.italic == 1, space,
                                                     format_.size);
                // Not one character fits after the text already on the line, so the piece is
                // retried on a new line. There x_ is 0 and this branch cannot be taken again for
                // the same rest, which keeps the loop finite.
                if (cut == 0 && x_ > 0) {
                    closeLine();
                    continue;
                }
                if (cut < 1 || static_cast<size_t>(cut) >= rest.size()) {
                    if (cut < 1) LARCH_LOGW("%s measureText warning", "getLinesArr");
                    // Layout always advances: −1 (or a cut covering it all) places the whole
                    // segment, 0 on an empty line places its first character.
                    if (cut == -1 || (cut >= 1 && static_cast<size_t>(cut) >= rest.size())) {
                        place(rest, probe.size() == rest.size() ? width : measure(rest));
                        return;
                    }
                    // The field is narrower than one character. Taking one anyway, with its marks,
                    // shortens rest; taking nothing would loop forever.
                    take = firstCharacterBytes(rest);
                } else {
                    take = static_cast<size_t>(cut);
                }
            }
            place(rest.substr(0, take), measure(rest.substr(0, take)));
            rest.remove_prefix(take);
            // Must move together with rest, or the break offsets would point at the wrong bytes.
            restStart += take;
            // Returning before closeLine() leaves the line open for the next run; it is closed
            // here while text remains.
            if (rest.empty()) return;
            closeLine();
        }
    }

    // Where measuring a line starts: a few characters of most scripts.
    static constexpr size_t kFirstProbeBytes = 32;

    TextFieldNode& field_;
    TextMeasurer& measurer_;
    const float maxWidth_;
    const bool wordWrap_;
    TextFormat format_;
    // Break offsets of the current run; empty without word wrap.
    std::vector<int32_t> breaks_;
    bool open_ = false;
    // Pen position on the open line, which is also the width used so far.
    float x_ = 0;
    float textWidth_ = 0;
    float textHeight_ = 0;
};

}  // namespace

// Does nothing until needsLayout is set again, so callers may call it freely before reading sizes.
// The placed runs refer to lines by index, so they are dropped together with the lines.
void layoutTextField(TextFieldNode& field, TextMeasurer& measurer) {
    if (field.needsLayout == 0) return;
    field.needsLayout = 0;
    field.lines.clear();
    field.placedRuns.clear();
    TextFormat& format = field.defaultFormat;
    // The default format is rebuilt from the properties before breaking, because runs inherit from
    // it. The family is replaced just when the field names one.
    format.textColor = field.propInt(kTextColor);
    format.strokeColor = field.propInt(kTextStrokeColor);
    format.size = field.propFloat(kTextFontSize);
    format.stroke = field.propFloat(kTextStroke);
    format.bold = field.propInt(kTextBold);
    format.italic = field.propInt(kTextItalic);
    if (!field.fontFamily.empty()) format.fontFamily = field.fontFamily;
    field.setPropFloat(kTextWidth, 0);
    field.setPropFloat(kTextHeight, 0);
    // With an explicit width of 0 no line is made and the sizes stay at the zeros set above; the
    // line count and sizeOut are still written.
    if (field.propFloat(kTextExplicitWidth) != 0) {
        LineBreaker breaker(field, measurer);
        for (const TextRun& run : field.runs) breaker.run(run);
        breaker.finish();
    }
    field.setPropInt(kTextLineCount, static_cast<int32_t>(field.lines.size()));
    if (field.sizeOut) {
        (*field.sizeOut)[2] = field.propFloat(kTextWidth);
        (*field.sizeOut)[3] = field.laidOutTextHeight();
    }
}

float textFieldTextHeight(TextFieldNode& field, TextMeasurer& measurer) {
    if (!field.isSingleLineInput()) layoutTextField(field, measurer);
    return field.laidOutTextHeight();
}

Rect textFieldBounds(TextFieldNode& field, TextMeasurer& measurer) {
    layoutTextField(field, measurer);
    const float explicitWidth = field.propFloat(kTextExplicitWidth);
    const float explicitHeight = field.propFloat(kTextExplicitHeight);
    Rect bounds;
    // An explicit size of −1 means the field takes the size of its text, which is why the layout
    // has to come first.
    bounds.size.width = explicitWidth != -1 ? explicitWidth : field.propFloat(kTextWidth);
    bounds.size.height = explicitHeight != -1 ? explicitHeight : textFieldTextHeight(field, measurer);
    return bounds;
}

// Turns the laid-out lines into run positions and underline segments. It picks the first visible
// line, shifts y for vertical alignment, then walks down the lines, with y at a line's middle
// while its runs are placed.
void placeTextRuns(TextFieldNode& field, TextMeasurer& measurer) {
    layoutTextField(field, measurer);
    field.placedRuns.clear();
    field.underlines.clear();
    const float explicitWidth = field.propFloat(kTextExplicitWidth);
    const float explicitHeight = field.propFloat(kTextExplicitHeight);
    const float width = explicitWidth != -1 ? explicitWidth : field.propFloat(kTextWidth);
    const float height = textFieldTextHeight(field, measurer);
    const bool singleLineInput = field.isSingleLineInput();
    const auto lineCount = static_cast<int32_t>(field.lines.size());
    int32_t first = 0;
    if (explicitHeight != -1 && lineCount > 0) {
        // The scroll line counts from 1 and is clamped to the lines there are: with 5 lines, 3
        // gives index 2, 9 gives 4 and 0 gives 0. It takes effect when the field is not multiline
        // or its text is higher than the box.
        const int32_t scrolled = std::clamp(field.propInt(kTextScrollLine) - 1, 0, lineCount - 1);
        if (field.propInt(kTextMultiline) == 0 || height > explicitHeight) first = scrolled;
    }
    float y = 0;
    if (explicitHeight != -1 && height <= explicitHeight) {
        const int32_t align = field.propInt(kTextAlignV);
        // The share of the free height put above the text: with a box of 100 and text of 40, mode
        // 2 starts at 30, mode 1 at 60 and other modes at 0.
        const float factor = align == 1 ? 1.0f : align == 2 ? 0.5f : 0.0f;
        y += (explicitHeight - height) * factor;
    }
    const int32_t alignH = field.propInt(kTextAlignH);
    float factorH = alignH == 1 ? 1.0f : alignH == 2 ? 0.5f : 0.0f;
    if (singleLineInput && lineCount >= 2) factorH = 0;
    const float spacing = static_cast<float>(field.propInt(kTextLineSpacing));
    for (int32_t i = first; i < lineCount; ++i) {
        const TextLine& line = field.lines[static_cast<size_t>(i)];
        y += line.height / 2;
        // Stops at the first line whose middle lies below the box. The first line is exempt, so a
        // very low box still shows one; a single-line input shows no more than that.
        if (i > first && (singleLineInput || (explicitHeight != -1 && y > explicitHeight))) break;
        // Just the start of the line is rounded to a whole unit; later runs follow at the sum of
        // the measured widths. A centred line of 61 in 100 starts at 20, from 19.5.
        float x = std::round(factorH * (width - line.width));
        for (size_t r = 0; r < line.lineRuns.size(); ++r) {
            const LineRun& run = line.lineRuns[r];
            const float size = run.format.size > 0 ? run.format.size : field.propFloat(kTextFontSize);
            // Half the difference in height is added to the line's middle: size 12 in a line of 20
            // is placed 4 lower.
            field.placedRuns.push_back(PlacedRun{x, y + (line.height - size) * 0.5f, static_cast<size_t>(i), r});
            if (run.format.underline == 1) {
                // Colour 0 counts as not given and falls back to the field's colour.
                const int32_t color = run.format.textColor != 0 ? run.format.textColor : field.defaultFormat.textColor;
                field.underlines.push_back(
                    UnderlineSegment{x, static_cast<float>(static_cast<int32_t>(y + line.height / 2)), run.width, color});
            }
            x += run.width;
        }
        y += line.height / 2 + spacing;
    }
}

namespace {

// Converted colours are 0xRRGGBBAA; graphics records take 0xRRGGBB and an alpha.
struct RecordColour {
    int32_t rgb;
    float alpha;
};

RecordColour recordColour(int32_t converted) {
    // Unsigned, so that the shift brings in no sign bits: 0xFF800080 gives rgb 0xFF8000 and alpha
    // 128/255, about 0.5.
    const auto bits = static_cast<uint32_t>(converted);
    return {static_cast<int32_t>((bits >> 8) & 0xFFFFFFu), static_cast<float>(bits & 0xFFu) / 255.0f};
}

}  // namespace

// Records background, border and underlines anew. It reads the underlines from placeTextRuns and
// the textBox, so both must be up to date. Clearing comes before the early return, so decorations
// that were switched off do not linger.
void updateTextDecorations(TextFieldNode& field) {
    if (field.decorations) field.decorations->clear();
    const bool background = field.propInt(kTextBackground) == 1;
    const bool border = field.propInt(kTextBorder) == 1;
    if (field.underlines.empty() && !background && !border) return;
    if (!field.decorations) field.decorations = std::make_unique<GraphicsNode>(field.list(), field.id);
    GraphicsNode& graphics = *field.decorations;
    const float width = field.getWidth();
    const float height = field.getHeight();
    if (background) {
        const RecordColour fill = recordColour(convertTextColor(field.propInt(kTextBackgroundColor)));
        graphics.beginFill(fill.rgb, fill.alpha);
        graphics.drawRect(0, 0, width, height);
        graphics.endFill();
    }
    if (border) {
        const RecordColour line = recordColour(convertTextColor(field.propInt(kTextBorderColor)));
        graphics.lineStyle(1, line.rgb, line.alpha);
        graphics.drawRect(0, 0, width - 1, height - 1);
        graphics.lineStyle(0, 0, 1);
    }
    bool first = true;
    int32_t lastColor = 0;
    for (const UnderlineSegment& segment : field.underlines) {
        // The line style is recorded again just when the colour changes. The first flag is needed
        // because a first segment of colour 0 would equal the initial lastColor and get no style.
        if (first || segment.color != lastColor) {
            const RecordColour line = recordColour(segment.color);
            graphics.lineStyle(2, line.rgb, line.alpha);
            first = false;
            lastColor = segment.color;
        }
        graphics.moveTo(segment.x, segment.y);
        graphics.lineTo(segment.x + segment.width, segment.y);
    }
    graphics.lineStyle(0, 0, 1);
    graphics.bounds = field.textBox;
}

// Text bounds grown for border and stroke, plus a margin of 4. For 100 × 20 with stroke 2 and no
// border the size becomes 112 × 32 and the origin −6, so the box reaches 6 beyond the text on each
// side.
Rect computeTextBox(TextFieldNode& field, TextMeasurer& measurer) {
    Rect box = textFieldBounds(field, measurer);
    float w = box.size.width;
    float h = box.size.height;
    if (field.propInt(kTextBorder) == 1) {
        w += 2;
        h += 2;
    }
    const float stroke = field.propFloat(kTextStroke);
    if (stroke > 0) {
        w += 4 * stroke;
        h += 4 * stroke;
        box.origin.x -= 2 * stroke + 2;
        box.origin.y -= 2 * stroke + 2;
    }
    box.size.width = std::ceil(w) + 4;
    box.size.height = std::ceil(h) + 4;
    return box;
}

void prepareTextField(TextFieldNode& field, TextMeasurer& measurer) {
    if (field.propInt(kTextFieldType) == 1 && field.hideText) {
        // The text typed meanwhile still sizes the box and answers the size queries.
        layoutTextField(field, measurer);
        field.placedRuns.clear();
        field.underlines.clear();
        updateTextDecorations(field);
        return;
    }
    // A field of explicit width 0 has no lines to place, so the layout just brings its sizes and
    // line count up to date.
    if (field.propFloat(kTextExplicitWidth) == 0) {
        layoutTextField(field, measurer);
        return;
    }
    // The order matters: placing yields the underlines, and the decorations use them and take
    // textBox as their bounds.
    placeTextRuns(field, measurer);
    const Rect box = computeTextBox(field, measurer);
    field.textBox = Rect{std::ceil(box.origin.x), std::ceil(box.origin.y), std::ceil(box.size.width), std::ceil(box.size.height)};
    updateTextDecorations(field);
}

}  // namespace larch
