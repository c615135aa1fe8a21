// Runs of attributed text kept contiguous and merged where neighbours are equal.
#include "platform/ui/attributed_text.h"

#include <glib.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace platform::ui {

std::u16string toUtf16(std::string_view utf8) {
    std::string valid(utf8);
    // Malformed input is repaired with replacement characters first, because the conversion below
    // returns null on invalid UTF-8 and the whole text would be lost.
    if (!g_utf8_validate(valid.data(), static_cast<gssize>(valid.size()), nullptr)) {
        gchar* fixed = g_utf8_make_valid(valid.data(), static_cast<gssize>(valid.size()));
        valid = fixed;
        g_free(fixed);
    }
    glong written = 0;
    gunichar2* units = g_utf8_to_utf16(valid.data(), static_cast<glong>(valid.size()), nullptr, &written, nullptr);
    std::u16string out;
    // The length is in UTF-16 units, so a character outside the basic plane counts as two. Run
    // lengths and ranges in this class use the same unit.
    if (units) out.assign(reinterpret_cast<const char16_t*>(units), static_cast<size_t>(written));
    g_free(units);
    return out;
}

std::string toUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); i++) {
        char32_t c = utf16[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600. The extra step of i then skips the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            i++;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // a lone surrogate
        }
        // GLib asks for room for at least six bytes here, though the code points produced above
        // need four at most.
        char bytes[6];
        const int n = g_unichar_to_utf8(static_cast<gunichar>(c), bytes);
        out.append(bytes, static_cast<size_t>(n));
    }
    return out;
}

// Fields set in `over` win and unset ones leave this object's value in place, so a merge can add
// or change an attribute but never remove one.
TextAttributes TextAttributes::mergedWith(const TextAttributes& over) const {
    TextAttributes out = *this;
    const auto take = [](auto& field, const auto& other) {
        if (other) field = other;
    };
    take(out.fontName, over.fontName);
    take(out.fontSize, over.fontSize);
    take(out.bold, over.bold);
    take(out.color, over.color);
    // The image travels with its name, even when it is empty, so a new name is never paired with
    // the old image.
    if (over.patternImageName) out.patternImageName = over.patternImageName, out.patternImage = over.patternImage;
    take(out.strokeWidth, over.strokeWidth);
    take(out.strokeColor, over.strokeColor);
    take(out.shadow, over.shadow);
    take(out.strikethrough, over.strikethrough);
    take(out.underline, over.underline);
    take(out.link, over.link);
    take(out.attachment, over.attachment);
    take(out.paragraph, over.paragraph);
    take(out.backingText, over.backingText);
    return out;
}

AttributedString::AttributedString(std::string_view utf8, const TextAttributes& attributes) { append(utf8, attributes); }

AttributedString AttributedString::attachment(TextAttachment attachment) {
    AttributedString out;
    TextAttributes attributes;
    attributes.attachment = std::move(attachment);
    // The attachment needs a character to stand on: append() ignores empty text, and without a run
    // there would be nothing to carry the attributes.
    out.append("\xEF\xBF\xBC", attributes);
    return out;
}

std::string AttributedString::utf8() const { return toUtf8(text_); }

void AttributedString::append(const AttributedString& other) {
    text_ += other.text_;
    // Runs store lengths, not positions, so the added ones need no shifting. The merge then joins
    // the two runs at the seam if their attributes are equal.
    runs_.insert(runs_.end(), other.runs_.begin(), other.runs_.end());
    mergeNeighbours();
}

void AttributedString::append(std::string_view utf8, const TextAttributes& attributes) {
    std::u16string units = toUtf16(utf8);
    if (units.empty()) return;
    // The length comes from the converted text, not from the UTF-8 byte count. The run lengths
    // must add up to text_.size(), as positions are found by summing them.
    runs_.push_back({units.size(), attributes});
    text_ += units;
    mergeNeighbours();
}

// Returns the index of the run that starts at `index`, cutting a run in two if needed. With runs
// of 5 and 3, index 2 gives 2, 3, 3 and returns 1, while index 5 cuts nothing and also returns 1.
// An index at or past the end returns the run count. The halves have equal attributes, so callers
// finish with mergeNeighbours().
size_t AttributedString::splitAt(size_t index) {
    size_t start = 0;
    for (size_t i = 0; i < runs_.size(); i++) {
        if (start == index) return i;
        if (index < start + runs_[i].length) {
            // Built before the head is shortened, since it needs the old length: for a run of 5
            // cut at 2, the tail is 0 + 5 - 2 = 3.
            Run tail{start + runs_[i].length - index, runs_[i].attributes};
            runs_[i].length = index - start;
            runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
            return i + 1;
        }
        start += runs_[i].length;
    }
    return runs_.size();
}

void AttributedString::mergeNeighbours() {
    std::vector<Run> merged;
    for (Run& run : runs_) {
        // Empty runs are dropped, which lets the other methods leave them behind and keeps each
        // stored run at least one unit long.
        if (run.length == 0) continue;
        // Attachments stay one per run so each keeps its own place.
        if (!merged.empty() && merged.back().attributes == run.attributes && !run.attributes.attachment)
            merged.back().length += run.length;
        else
            merged.push_back(std::move(run));
    }
    runs_ = std::move(merged);
}

void AttributedString::addAttributes(const TextAttributes& attributes, TextRange range) {
    const size_t from = std::min(range.location, text_.size());
    // The length is capped before the addition so that a huge one cannot wrap around. In a text of
    // 5, location 2 with the largest size_t gives min(2 + 5, 5) = 5.
    const size_t to = std::min(from + std::min(range.length, text_.size()), text_.size());
    if (from >= to) return;
    // The start is split first because a later cut at `to` only inserts runs after it, leaving
    // `first` valid. For one run of 10 and the range 2 to 5, the runs become 2, 3, 5 with first =
    // 1 and last = 2, so only the middle one changes.
    const size_t first = splitAt(from);
    const size_t last = splitAt(to);
    for (size_t i = first; i < last; i++) runs_[i].attributes = runs_[i].attributes.mergedWith(attributes);
    mergeNeighbours();
}

void AttributedString::setAttributes(const TextAttributes& attributes, TextRange range) {
    const size_t from = std::min(range.location, text_.size());
    const size_t to = std::min(from + std::min(range.length, text_.size()), text_.size());
    if (from >= to) return;
    const size_t first = splitAt(from);
    const size_t last = splitAt(to);
    // Replaces the whole set, so attributes left unset here are cleared from the range, which
    // addAttributes() cannot do.
    for (size_t i = first; i < last; i++) runs_[i].attributes = attributes;
    mergeNeighbours();
}

void AttributedString::deleteCharacters(TextRange range) { replaceCharacters(range, "", {}); }

void AttributedString::replaceCharacters(TextRange range, std::string_view utf8, const TextAttributes& attributes) {
    const size_t from = std::min(range.location, text_.size());
    const size_t to = std::min(from + std::min(range.length, text_.size()), text_.size());
    // An empty range is not turned away here, because it means insertion: both splits return the
    // same index and the erase removes nothing.
    const size_t first = splitAt(from);
    const size_t last = splitAt(to);
    runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(first), runs_.begin() + static_cast<std::ptrdiff_t>(last));
    const std::u16string units = toUtf16(utf8);
    text_.replace(from, to - from, units);
    // After the erase, `first` is the place where the removed runs began. Empty text gets no run,
    // which is how deleteCharacters() works through this method.
    if (!units.empty()) runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(first), Run{units.size(), attributes});
    mergeNeighbours();
}

std::optional<std::pair<TextAttributes, TextRange>> AttributedString::attributesAt(size_t index) const {
    size_t start = 0;
    for (const Run& run : runs_) {
        // The range is that of the whole run, not just the index asked for: with runs of 5 and 3,
        // index 6 gives location 5 and length 3. An index at or past the end finds nothing.
        if (index < start + run.length) return std::make_pair(run.attributes, TextRange{start, run.length});
        start += run.length;
    }
    return std::nullopt;
}

std::string AttributedString::plainText() const {
    std::string out;
    size_t start = 0;
    for (const Run& run : runs_) {
        // Backing text stands in for the run's own characters and may differ from them in length,
        // so `start` still advances by the run's length in text_.
        if (run.attributes.backingText)
            out += *run.attributes.backingText;
        else
            out += toUtf8(std::u16string_view(text_).substr(start, run.length));
        start += run.length;
    }
    return out;
}

// The first run that carries a paragraph style speaks for the whole string; later ones are
// ignored.
std::optional<ParagraphStyle> AttributedString::paragraphStyle() const {
    for (const Run& run : runs_)
        if (run.attributes.paragraph) return run.attributes.paragraph;
    return std::nullopt;
}

void AttributedString::describe(nlohmann::json& out) const {
    out["text"] = utf8();
    auto& list = out["runs"] = nlohmann::json::array();
    size_t start = 0;
    for (const Run& run : runs_) {
        const TextAttributes& a = run.attributes;
        nlohmann::json item;
        // Start and length in UTF-16 units, so they do not index the UTF-8 "text" above once it
        // holds non-ASCII characters. Attributes that are unset get no key at all, which tells
        // them apart from ones set to zero or false.
        item["range"] = {start, run.length};
        if (a.fontName) item["font"] = *a.fontName;
        if (a.fontSize) item["fontSize"] = *a.fontSize;
        if (a.bold) item["bold"] = *a.bold;
        if (a.color) item["color"] = a.color->text();
        if (a.patternImageName) item["pattern"] = *a.patternImageName;
        if (a.strokeWidth) item["strokeWidth"] = *a.strokeWidth;
        if (a.strokeColor) item["strokeColor"] = a.strokeColor->text();
        if (a.shadow)
            item["shadow"] = {{"offset", {a.shadow->offset.width, a.shadow->offset.height}},
                              {"blur", a.shadow->blur},
                              {"color", a.shadow->color.text()}};
        if (a.strikethrough) item["strikethrough"] = *a.strikethrough;
        if (a.underline) item["underline"] = *a.underline;
        if (a.link) item["link"] = *a.link;
        if (a.attachment) {
            const Rect& b = a.attachment->bounds;
            item["attachment"] = {{"image", a.attachment->imageName},
                                  {"bounds", {b.minX(), b.minY(), b.size.width, b.size.height}}};
        }
        if (a.paragraph)
            item["paragraph"] = {{"alignment", static_cast<int>(a.paragraph->alignment)},
                                 {"lineSpacing", a.paragraph->lineSpacing},
                                 {"firstLineHeadIndent", a.paragraph->firstLineHeadIndent},
                                 {"lineBreak", static_cast<int>(a.paragraph->lineBreak)}};
        if (a.backingText) item["backingText"] = *a.backingText;
        list.push_back(std::move(item));
        start += run.length;
    }
}

}  // namespace platform::ui
