// Fonts and text for the engine: families looked up through fontconfig (with our own alias file),
// font files added at run time, text measured, cut on composed-character boundaries and drawn into
// RGBA bitmaps with pango and cairo. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Caps on what a script can ask for.
inline constexpr size_t kMaxTextBytes = size_t{1} << 16;
inline constexpr float kMaxFontSize = 1024.0f;
inline constexpr int kMaxTextBitmapSide = 8192;
// tan 10°: the shear of an italic that leans right.
inline constexpr float kItalicShear = 0.17632698f;

// Premultiplied RGBA bytes, rows top to bottom. Capacity only grows. It holds the window (x, y)
// of the text's whole bitmap, wholeWidth × wholeHeight, or all of it.
struct TextBitmap {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    int wholeWidth = 0;
    int wholeHeight = 0;
};

// A part of a text's whole bitmap, from its top left.
// Where a text's glyphs leave ink, from the start of its baseline: left and right of the start
// (left of it is negative), above and below the baseline (below it is positive).
struct TextInk {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
};

struct TextWindow {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
// Chooses the part of the whole bitmap (width × height, the baseline `baseline` below its top)
// that is drawn; it is cut to the bitmap and to kMaxTextBitmapSide a side.
using TextWindowPicker = std::function<TextWindow(int width, int height, float baseline)>;

struct FontRequest {
    // A family name, a family from a registered file, or a comma-separated list of them. As a
    // browser here: the generic families are served by the faces it gives them, a family the
    // machine does not have gives way to the next, and the standard (serif) face ends the list.
    std::string family;
    float size = 16;     // pixels
    bool bold = false;
    bool italic = false;  // the family's italic face, or its upright face sheared right where it has none
    // The family may name a file's own face (FontFileInfo::face); without this those names are
    // dropped from the family, so text of a page cannot reach a face by guessing its name.
    bool fileFace = false;
};

struct FontFileInfo {
    std::string family;
    std::string postScriptName;
    // A family that names the file's first face alone (empty when it could not be named): asked
    // for, it gives that face, where the file's family can give an installed face of the family.
    std::string face;
};

class FontLibrary;

class TextFont {
public:
    ~TextFont();
    TextFont(const TextFont&) = delete;
    TextFont& operator=(const TextFont&) = delete;

    // The family fontconfig chose for the request.
    const std::string& familyName() const { return familyName_; }
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    // The em box's top above the baseline: the font's typographic ascent scaled so that it and the
    // typographic descent span the size (else the ascent and descent so scaled).
    float emAscent() const { return emAscent_; }
    float size() const { return size_; }
    bool italic() const { return italic_; }

    // Advance width of the text laid out as one line.
    float measure(std::string_view text) const;
    // The ink of the text laid out as one line; all 0 for text that leaves none.
    TextInk ink(std::string_view text) const;
    // Characters of the text that no installed font has (drawn as boxes).
    int missingGlyphs(std::string_view text) const;
    // Byte offsets where composed character sequences start, followed by the text's length.
    std::vector<size_t> characterStarts(std::string_view text) const;
    // Lays the text out as one line and draws it (filled, or stroked `strokeWidth` wide with round
    // caps and joins) in colour 0xRRGGBB, the baseline `ascent + strokeWidth / 2` below the top;
    // the bitmap is `strokeWidth + width` by `strokeWidth + ascent + descent`. False (bitmap 0 × 0)
    // for empty text, text without glyphs or a bitmap over the caps. With `pick`, only the window
    // it chooses is drawn (false when that is empty), so that text of any width can be.
    bool rasterize(std::string_view text, uint32_t rgb, bool stroke, float strokeWidth, TextBitmap& bitmap,
                   float* baselineAscent = nullptr, const TextWindowPicker& pick = {}) const;

    // The pango side, private to the library's files (and the UI toolkit's text layout).
    struct Impl;
    const Impl& pangoSide() const { return *impl_; }

private:
    friend class FontLibrary;
    explicit TextFont(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> impl_;
    std::string familyName_;
    float ascent_ = 0;
    float descent_ = 0;
    float emAscent_ = 0;
    float size_ = 0;
    bool italic_ = false;
    bool sheared_ = false;  // italic without an italic face
};

class FontLibrary {
public:
    // The system's fonts plus our aliases, in a configuration of this library's own. Null with
    // `error` set when fontconfig cannot be set up.
    static std::unique_ptr<FontLibrary> create(std::string* error = nullptr);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Makes the file's fonts available by their family, and its first face by `face`; nothing
    // when it is not a font file. A path added before answers as it did then.
    std::optional<FontFileInfo> addFontFile(const std::string& path);
    // A font for the request; size clamped to 0 .. kMaxFontSize.
    std::unique_ptr<TextFont> font(const FontRequest& request);
    // Counts the font files added: text laid out before one was may now fall back otherwise.
    uint64_t generation() const { return generation_; }

private:
    struct Impl;
    explicit FontLibrary(std::unique_ptr<Impl> impl);
    // The request's family list as the machine serves it (see FontRequest::family); the names
    // given to the files' faces only for a request that may reach them.
    std::string servedFamilies(const FontRequest& request);
    // Whether the machine has the family, or a face put in its place by our aliases or its own
    // metric-compatible ones.
    bool serves(std::string_view family);
    std::unique_ptr<Impl> impl_;
    uint64_t generation_ = 0;
};

}  // namespace platform
