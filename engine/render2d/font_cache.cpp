// The font cache: family mapping, fonts by descriptor, font files, measuring and cutting text.
#include "engine/render2d/font_cache.h"

#include "engine/core/logger.h"
#include "engine/core/native_context.h"
#include "engine/core/platform_files.h"
#include "engine/render2d/vg_types.h"
#include "engine/services/fs/file_system.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace larch {
namespace {

// Turns a family name or a font file, with a size and style, into a cached platform font, and
// measures and cuts text with it. A FontDescriptor maps the family name as it is built, and
// getFont looks that descriptor up. On a miss, getFont registers the font file the family names,
// if there is one, before it asks the library for the font. Each font shares ownership of its
// file, so emptying either table does not break a font held elsewhere. Measuring and cutting go
// through the same table, with a stroke width of 0.
struct FamilyMapping {
    std::string_view name;
    std::string_view result;
    bool anyCase;
};

constexpr FamilyMapping kFamilyMappings[] = {
    {"宋体", "Songti SC", false},
    {"黑体", "PingFang SC", false},
    {"simsun", "Songti SC", true},
    {"ms mingliu", "Songti TC", true},
    {"\\5b8b\\4f53", "Songti SC", true},
    {"微软雅黑", "PingFang SC", false},
    {"微軟正黑體", "PingFang TC", false},
    {"微軟新細明體", "Songti TC", false},
    {"microsoft jhenghei", "PingFang TC", true},
};

}  // namespace

// The key only feeds the hash; equality compares the fields. Size 16, stroke 2, bold gives
// 16002002. From 2^24 a float cannot hold odd integers, so at size 24 italic no longer changes the
// key, and such fonts merely share a hash, as do families of equal size and style.
FontDescriptor::FontDescriptor(float size_, float strokeWidth_, std::string_view family_, bool bold_, bool italic_)
    : size(size_),
      strokeWidth(strokeWidth_),
      family(FontCache::mapFamilyName(family_)),
      bold(bold_),
      italic(italic_),
      key(size_ * 1000000.0f + strokeWidth_ * 1000.0f + (bold_ ? 2.0f : 0.0f) + (italic_ ? 1.0f : 0.0f)) {}

// font must not be null. The metrics are read from the textFont member, not from the moved-from
// argument, so textFont has to stay declared before them in the class.
Font::Font(const FontDescriptor& d, std::shared_ptr<FontFile> file, std::unique_ptr<::platform::TextFont> font)
    : size(d.size),
      strokeWidth(d.strokeWidth),
      fontFile(std::move(file)),
      textFont(std::move(font)),
      familyName(textFont->familyName()),
      lineHeight(textFont->ascent() + textFont->descent()),
      ascent(textFont->ascent()),
      descent(textFont->descent()),
      emAscent(textFont->emAscent()),
      bold(d.bold),
      italic(d.italic) {}

float Font::measure(std::string_view text) const { return textFont->measure(text); }

// Measures the whole text, guesses a cut from the average character width, then bisects over code
// point indices, stepping only on composed-sequence boundaries. With ten ASCII characters of width
// 10 and maxWidth 45, the guess is 4 (width 40), the search tries 7 and 5, both too wide, and
// returns 4.
int Font::cutTextWithWidth(std::string_view text, float maxWidth) const {
    const std::string valid(text.substr(0, std::min(text.size(), ::platform::kMaxTextBytes)));
    const float whole = measure(valid);
    if (maxWidth >= whole) return -1;
    // Code points, and which of them start a composed character sequence.
    std::vector<size_t> offsets;
    // Bytes of the form 10xxxxxx continue a UTF-8 character; any other byte starts one.
    for (size_t i = 0; i < valid.size(); i++)
        if ((static_cast<uint8_t>(valid[i]) & 0xC0) != 0x80) offsets.push_back(i);
    const int count = static_cast<int>(offsets.size());
    if (count == 0) return -1;
    // The single character is already known not to fit, so nothing is kept.
    if (count == 1) return 0;
    // The end offset lets prefixWidth(count) mean the whole text and gives every sequence an end.
    offsets.push_back(valid.size());
    const std::vector<size_t> starts = textFont->characterStarts(valid);
    std::vector<bool> isStart(offsets.size(), false);
    for (size_t s : starts) {
        // Converts a byte offset to a code point index; an offset inside a code point is ignored.
        auto at = std::lower_bound(offsets.begin(), offsets.end(), s);
        if (at != offsets.end() && *at == s) isStart[static_cast<size_t>(at - offsets.begin())] = true;
    }
    // Both ends count as boundaries whatever the library reported, which keeps index 0 a valid
    // place to step back to.
    isStart[0] = true;
    isStart[static_cast<size_t>(count)] = true;
    auto sequenceStart = [&](int i) {
        while (i > 0 && !isStart[static_cast<size_t>(i)]) i--;
        return i;
    };
    auto sequenceEnd = [&](int i) {
        i++;
        while (i < count && !isStart[static_cast<size_t>(i)]) i++;
        return i;
    };
    auto prefixWidth = [&](int n) { return measure(std::string_view(valid).substr(0, offsets[static_cast<size_t>(n)])); };

    // count is at least 2 here, so the clamp range is never empty.
    const int guess = vgClampToInt(std::floor(maxWidth / whole * static_cast<float>(count)), 1, count - 1);
    const int e = sequenceStart(guess);
    const float w = prefixWidth(e);
    int lo = 0, hi = e;
    if (maxWidth >= w) {
        // Less than one unit of room left is accepted as a fit, which saves further measuring.
        if (maxWidth - w < 1) return static_cast<int>(offsets[static_cast<size_t>(e)]);
        lo = e;
        hi = count;
    }
    // lo is a boundary whose prefix fits, or 0; the prefix at hi is too wide. Each pass moves one
    // of them or ends the loop.
    while (lo < hi) {
        int m = sequenceStart((lo + hi) / 2);
        // The midpoint fell back into the sequence that starts at lo, so the next boundary is
        // tried; if that reaches hi, no boundary lies between them and lo is the answer.
        if (m == lo) {
            m = sequenceEnd(lo);
            if (m >= hi) break;
        }
        const float mw = prefixWidth(m);
        if (maxWidth >= mw) {
            lo = m;
            if (maxWidth - mw < 1) break;
        } else {
            hi = m;
        }
    }
    return static_cast<int>(offsets[static_cast<size_t>(lo)]);
}

// Keeps the text as requested apart from the resolved family, so repeating the same text skips the
// resolver and the file check. A text that resolves to no file is kept as a family name.
void FontSelection::setFontPath(std::string_view text, const Resolver& resolveLocalFile) {
    if (text == requestedPath) return;
    requestedPath = std::string(text);
    const std::string local = resolveLocalFile ? resolveLocalFile(text) : std::string();
    family = !local.empty() && FileSystem::isFile(local) ? local : std::string(text);
}

FontCache::FontCache(std::unique_ptr<::platform::FontLibrary> library) : library_(std::move(library)) {}

FontCache::~FontCache() = default;

std::unique_ptr<FontCache> FontCache::create(std::string* error) {
    std::unique_ptr<::platform::FontLibrary> library = ::platform::FontLibrary::create(error);
    if (!library) return nullptr;
    // The constructor is private, so std::make_unique cannot be used here.
    return std::unique_ptr<FontCache>(new FontCache(std::move(library)));
}

// A failed creation is not remembered: the next call tries, and logs, again.
FontCache* FontCache::of(NativeContext* context) {
    if (!context) return nullptr;
    if (!context->fontCache) {
        std::string error;
        std::unique_ptr<FontCache> cache = create(&error);
        if (!cache) {
            LARCH_LOGE("FontCache: no fonts: %s", error.c_str());
            return nullptr;
        }
        context->fontCache = adoptSystem<FontCache>(std::move(cache));
    }
    return context->fontCache.get();
}

std::string FontCache::localFontFile(NativeContext* context, std::string_view text) {
    std::string local = context && context->urlRequester ? context->urlRequester->localPathOf(text) : std::string();
    // A packaged game has no base URL: its fonts are named by their path in the package.
    if (local.empty()) local = std::string(text);
    return FileSystem::diskFileOf(local);
}

std::string FontCache::mapFamilyName(std::string_view name) {
    for (const FamilyMapping& row : kFamilyMappings) {
        // Equal lengths are required first, because strncasecmp compares only name.size() bytes
        // and would otherwise accept a mere prefix or read past a shorter row. "SimSun" matches
        // "simsun" and gives "Songti SC".
        if (row.name.size() != name.size()) continue;
        const bool same = row.anyCase ? strncasecmp(row.name.data(), name.data(), name.size()) == 0
                                      : row.name == name;
        if (same) return std::string(row.result);
    }
    return std::string(name);
}

// A relative name that passes the file check is placed under the bundle's resource directory; an
// absolute one is returned unchanged.
std::string FontCache::fontFilePath(std::string_view family) {
    if (family.empty() || !FileSystem::isFile(family)) return {};
    if (family.front() == '/') return std::string(family);
    return IOSPlatform::getBundleResourcePath() + "/" + std::string(family);
}

std::shared_ptr<FontFile> FontCache::getFontFile(const std::string& path) {
    if (auto found = files_.find(path); found != files_.end()) return found->second;
    std::optional<::platform::FontFileInfo> info = library_->addFontFile(path);
    // Failures are not stored, so a path that could not be added is tried again on the next
    // request.
    if (!info) return nullptr;
    // Emptied before the insert, so the new entry survives.
    if (files_.size() >= kMaxFontFiles) files_.clear();
    auto file = std::make_shared<FontFile>(FontFile{path, std::move(*info)});
    files_.emplace(path, file);
    return file;
}

std::shared_ptr<Font> FontCache::getFont(const FontDescriptor& descriptor) {
    if (auto found = fonts_.find(descriptor); found != fonts_.end()) return found->second;
    std::shared_ptr<FontFile> file;
    ::platform::FontRequest request;
    request.family = descriptor.family;
    // When the file cannot be added, the request keeps the descriptor's family as it is.
    if (const std::string path = fontFilePath(descriptor.family); !path.empty()) {
        file = getFontFile(path);
        // The file's own face; its family only when the face could not be named.
        if (file && !file->info.face.empty()) {
            request.family = file->info.face;
            request.fileFace = true;
        }
        else if (file && !file->info.family.empty()) request.family = file->info.family;
    }
    request.size = descriptor.size;
    request.bold = descriptor.bold;
    request.italic = descriptor.italic;
    // The font takes over this reference to the file, so file->info must be read before this
    // point.
    auto font = std::make_shared<Font>(descriptor, std::move(file), library_->font(request));
    if (fonts_.size() >= kMaxFonts) fonts_.clear();
    fonts_.emplace(descriptor, font);
    return font;
}

float FontCache::measureText(const FontSelection& selection, std::string_view text, bool bold, bool italic,
                             float size) {
    return getFont(FontDescriptor(size, 0, selection.family, bold, italic))->measure(text);
}

int FontCache::cutTextWithWidth(const FontSelection& selection, std::string_view text, bool bold, bool italic,
                                float maxWidth, float size) {
    return getFont(FontDescriptor(size, 0, selection.family, bold, italic))->cutTextWithWidth(text, maxWidth);
}

std::string FontCache::postScriptNameOfFile(std::string_view path) {
    const std::string resolved = fontFilePath(path);
    if (resolved.empty()) return {};
    const std::shared_ptr<FontFile> file = getFontFile(resolved);
    return file ? file->info.postScriptName : std::string();
}

std::string FontCache::loadFontDescription(std::string_view path) {
    // Extraction comes first because the font library reads the font from a disk path.
    const std::string diskPath = FileSystem::extractPackageFile(path);
    return fontDescriptionJson(postScriptNameOfFile(diskPath), diskPath);
}

std::string FontCache::fontDescriptionJson(std::string_view name, std::string_view diskPath) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("name");
    // Lengths are passed explicitly since a string_view need not end in a null byte.
    writer.String(name.data(), static_cast<rapidjson::SizeType>(name.size()));
    writer.Key("path");
    writer.String(diskPath.data(), static_cast<rapidjson::SizeType>(diskPath.size()));
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

void FontCache::clearAll() {
    // Fonts go first, dropping their references to files before the file table is emptied. The
    // library stays, so later requests fill the tables again.
    fonts_.clear();
    rasterizer_.release();
    files_.clear();
}

}  // namespace larch
