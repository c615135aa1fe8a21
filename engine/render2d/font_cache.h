// Fonts of the 2D renderers: descriptors (the cache key), fonts looked up by family (with the
// mapping of Chinese CSS names) or made from files the game ships, measuring and cutting text,
// the canvas's font selection, and the cache that owns them and the text rasteriser.
#pragma once

#include "engine/render2d/text_rasterizer.h"
#include "platform/text/text.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace larch {

class NativeContext;

struct FontDescriptor {
    // The family goes through FontCache::mapFamilyName.
    FontDescriptor(float size, float strokeWidth, std::string_view family, bool bold, bool italic);

    float size = 0;
    float strokeWidth = 0;
    std::string family;
    bool bold = false;
    bool italic = false;
    float key = 0;  // size × 1000000 + strokeWidth × 1000 + bold × 2 + italic

    bool operator==(const FontDescriptor& other) const {
        return size == other.size && strokeWidth == other.strokeWidth && family == other.family &&
               bold == other.bold && italic == other.italic;
    }
};

struct FontDescriptorHash {
    // The key as an unsigned integer; a key out of that range (a script's huge or NaN size) hashes
    // as a float instead of overflowing the conversion.
    size_t operator()(const FontDescriptor& d) const {
        if (d.key >= 0.0f && d.key < 4294967040.0f) return static_cast<size_t>(static_cast<unsigned>(d.key));
        return std::hash<float>{}(d.key);
    }
};

// A font file made available to the font library; shared by the table and the fonts made from it.
struct FontFile {
    std::string path;
    ::platform::FontFileInfo info;
};

class Font {
public:
    Font(const FontDescriptor& descriptor, std::shared_ptr<FontFile> fontFile, std::unique_ptr<::platform::TextFont> font);

    float measure(std::string_view text) const;
    // Byte length of the longest prefix, on composed-character boundaries, that fits `maxWidth`;
    // -1 when the whole text fits.
    int cutTextWithWidth(std::string_view text, float maxWidth) const;

    float size = 0;
    float strokeWidth = 0;
    std::shared_ptr<FontFile> fontFile;
    std::unique_ptr<::platform::TextFont> textFont;
    std::string familyName;
    float lineHeight = 0;
    float ascent = 0;
    float descent = 0;
    // The em box's top above the baseline, where 'top' text hangs from.
    float emAscent = 0;
    bool bold = false;
    bool italic = false;
};

// The font a canvas draws with: a family, or the local path of a font file.
class FontSelection {
public:
    // Turns a text (URL or path) into the local file it names, or "" when there is none.
    using Resolver = std::function<std::string(std::string_view)>;

    void setFontPath(std::string_view text, const Resolver& resolveLocalFile);

    std::string family = "sans-serif";
    std::string requestedPath;
};

class FontCache {
public:
    // Null when the font library cannot be set up.
    static std::unique_ptr<FontCache> create(std::string* error = nullptr);
    // The context's cache, made at the first call; null without a context or without fonts.
    static FontCache* of(NativeContext* context);
    // The local font file that a canvas font text (a URL, a game path or a family name) names,
    // found by the context's resource locator; a package entry is extracted. "" for no file.
    static std::string localFontFile(NativeContext* context, std::string_view text);
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    static std::string mapFamilyName(std::string_view name);

    // The table holds at most kMaxFonts; past that it starts again (fonts in use stay alive).
    static constexpr size_t kMaxFonts = 512;
    static constexpr size_t kMaxFontFiles = 256;
    std::shared_ptr<Font> getFont(const FontDescriptor& descriptor);
    // Null when the file is not a font.
    std::shared_ptr<FontFile> getFontFile(const std::string& path);
    float measureText(const FontSelection& selection, std::string_view text, bool bold, bool italic, float size);
    int cutTextWithWidth(const FontSelection& selection, std::string_view text, bool bold, bool italic,
                         float maxWidth, float size);
    std::string postScriptNameOfFile(std::string_view path);
    // {"name": PostScript name or "", "path": the extracted disk path}, written as JSON.
    std::string loadFontDescription(std::string_view path);
    // The JSON text {"name": name, "path": path}, both escaped.
    static std::string fontDescriptionJson(std::string_view name, std::string_view path);
    // Drops every font, file and the rasteriser's texture and bitmap; GL current when text was drawn.
    void clearAll();

    TextRasterizer& rasterizer() { return rasterizer_; }
    size_t fontCount() const { return fonts_.size(); }

private:
    explicit FontCache(std::unique_ptr<::platform::FontLibrary> library);
    // The disk path of a font file that `family` names, or "".
    static std::string fontFilePath(std::string_view family);

    std::unique_ptr<::platform::FontLibrary> library_;
    std::unordered_map<FontDescriptor, std::shared_ptr<Font>, FontDescriptorHash> fonts_;
    std::unordered_map<std::string, std::shared_ptr<FontFile>> files_;
    TextRasterizer rasterizer_;
};

}  // namespace larch
