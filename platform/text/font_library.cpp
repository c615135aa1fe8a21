// The font library: its own fontconfig configuration with our family aliases, and fonts from it.
#include "platform/text/font_aliases.h"
#include "platform/text/text_internal.h"

#include <hb.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_map>

namespace platform {

struct FontLibrary::Impl {
    std::shared_ptr<SharedPango> pango;
    // The files added, by path: fontconfig keeps every face added, so a file is added once.
    std::unordered_map<std::string, FontFileInfo> files;
};

FontLibrary::FontLibrary(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FontLibrary::~FontLibrary() = default;

std::unique_ptr<FontLibrary> FontLibrary::create(std::string* error) {
    auto shared = std::make_shared<SharedPango>();
    shared->config.reset(FcConfigCreate());
    // Our aliases come first, so that they see the families as they were asked for, before the
    // machine's own rules add whatever look-alikes it has installed.
    if (!shared->config || !FcConfigParseAndLoadFromMemory(shared->config.get(),
                                                           reinterpret_cast<const FcChar8*>(kFontAliasesXml), FcTrue)) {
        if (error) *error = "the font alias file did not parse";
        return nullptr;
    }
    if (!FcConfigParseAndLoad(shared->config.get(), nullptr, FcTrue) || !FcConfigBuildFonts(shared->config.get())) {
        if (error) *error = "fontconfig could not load its configuration";
        return nullptr;
    }
    shared->fontMap.reset(pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT));
    if (!shared->fontMap || !PANGO_IS_FC_FONT_MAP(shared->fontMap.get())) {
        if (error) *error = "pango has no fontconfig font map";
        return nullptr;
    }
    // Pango loads fontconfig's default configuration on a thread of its own when its first font
    // map is made; waiting for it here keeps that thread from running on past us (and the exit).
    pango_fc_font_map_get_config(PANGO_FC_FONT_MAP(shared->fontMap.get()));
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(shared->fontMap.get()), shared->config.get());
    shared->context.reset(pango_font_map_create_context(shared->fontMap.get()));
    // Unhinted metrics and unrounded positions: widths scale with the size and add up exactly.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(shared->context.get(), options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(shared->context.get(), FALSE);
    auto impl = std::make_unique<Impl>();
    impl->pango = std::move(shared);
    return std::unique_ptr<FontLibrary>(new FontLibrary(std::move(impl)));
}

namespace {

// Gives the first face of the file added from `path` one more family, `name`, that no other face
// has: fontconfig matches a family before a style, so the file's own family asked for at the
// request's weight would give an installed face of that family as soon as it has a closer style.
bool nameFirstFace(FcConfig* config, const std::string& path, const std::string& name) {
    FcFontSet* added = FcConfigGetFonts(config, FcSetApplication);
    if (!added) return false;
    for (int i = 0; i < added->nfont; i++) {
        FcPattern* face = added->fonts[i];
        FcChar8* file = nullptr;
        int index = -1;
        if (FcPatternGetString(face, FC_FILE, 0, &file) != FcResultMatch || path != reinterpret_cast<char*>(file) ||
            FcPatternGetInteger(face, FC_INDEX, 0, &index) != FcResultMatch || index != 0)
            continue;
        // Appended with a language of its own, so the family and its language lists stay paired
        // and the face is still described by its own family.
        const auto text = [](const std::string& value) { return reinterpret_cast<const FcChar8*>(value.c_str()); };
        return FcPatternAddString(face, FC_FAMILY, text(name)) &&
               FcPatternAddString(face, FC_FAMILYLANG, text("en"));
    }
    return false;
}

}  // namespace

std::optional<FontFileInfo> FontLibrary::addFontFile(const std::string& path) {
    if (const auto known = impl_->files.find(path); known != impl_->files.end()) return known->second;
    int count = 0;
    FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count);
    if (!pattern) return std::nullopt;
    FontFileInfo info;
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &value) == FcResultMatch) info.family = reinterpret_cast<char*>(value);
    if (FcPatternGetString(pattern, FC_POSTSCRIPT_NAME, 0, &value) == FcResultMatch)
        info.postScriptName = reinterpret_cast<char*>(value);
    FcPatternDestroy(pattern);
    FcConfig* config = impl_->pango->config.get();
    if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()))) return std::nullopt;
    const std::string face = "larch-font-file-" + std::to_string(impl_->files.size() + 1);
    if (nameFirstFace(config, path, face)) info.face = face;
    pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(impl_->pango->fontMap.get()));
    ++generation_;
    impl_->files.emplace(path, info);
    return info;
}

namespace {

// The share of the em above the baseline by the font's OS/2 typographic ascender and descender;
// negative when the font has no usable pair (a font file from a game may carry any bytes).
float typoAscentShare(PangoFont* font) {
    hb_font_t* shaper = pango_font_get_hb_font(font);
    if (!shaper) return -1;
    hb_blob_t* table = hb_face_reference_table(hb_font_get_face(shaper), HB_TAG('O', 'S', '/', '2'));
    unsigned int length = 0;
    const char* bytes = hb_blob_get_data(table, &length);
    float share = -1;
    // sTypoAscender and sTypoDescender: big-endian 16-bit at 68 and 70.
    if (bytes && length >= 72) {
        const auto word = [bytes](size_t at) {
            return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) << 8 |
                                                              static_cast<uint8_t>(bytes[at + 1])));
        };
        const int ascender = word(68), descender = -word(70);
        if (ascender > 0 && descender >= 0)
            share = static_cast<float>(ascender) / static_cast<float>(ascender + descender);
    }
    hb_blob_destroy(table);
    return share;
}

}  // namespace

std::string FontLibrary::withoutFileFaces(const std::string& family) const {
    // Fontconfig matches a family without case and blanks, so the names are compared so too.
    const auto folded = [](std::string_view name) {
        std::string key;
        for (const char c : name)
            if (c != ' ') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return key;
    };
    const auto isFileFace = [&](std::string_view name) {
        const std::string key = folded(name);
        for (const auto& [path, info] : impl_->files)
            if (!info.face.empty() && folded(info.face) == key) return true;
        return false;
    };
    std::string kept;
    std::string_view rest = family;
    while (true) {
        const size_t comma = rest.find(',');
        std::string_view name = rest.substr(0, comma);
        std::string_view bare = name;
        while (!bare.empty() && (bare.front() == ' ' || bare.front() == '"' || bare.front() == '\''))
            bare.remove_prefix(1);
        while (!bare.empty() && (bare.back() == ' ' || bare.back() == '"' || bare.back() == '\'')) bare.remove_suffix(1);
        if (!isFileFace(bare)) {
            if (!kept.empty()) kept += ',';
            kept += name;
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return kept;
}

std::unique_ptr<TextFont> FontLibrary::font(const FontRequest& request) {
    auto impl = std::make_unique<TextFont::Impl>();
    impl->pango = impl_->pango;
    const float size = std::clamp(request.size, 0.0f, kMaxFontSize);
    impl->description.reset(pango_font_description_new());
    const std::string family = request.fileFace || impl_->files.empty() ? request.family : withoutFileFaces(request.family);
    // A family list of file faces alone falls to the default, as an unknown family does.
    pango_font_description_set_family(impl->description.get(), family.empty() ? "sans-serif" : family.c_str());
    pango_font_description_set_absolute_size(impl->description.get(), static_cast<double>(size) * PANGO_SCALE);
    pango_font_description_set_weight(impl->description.get(), request.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(impl->description.get(), PANGO_STYLE_NORMAL);

    std::string familyName = request.family;
    float ascent = 0, descent = 0, emShare = -1;
    std::unique_ptr<PangoFont, GObjectUnref> loaded(
        pango_font_map_load_font(impl->pango->fontMap.get(), impl->pango->context.get(), impl->description.get()));
    if (loaded) {
        FontDescriptionPtr chosen(pango_font_describe(loaded.get()));
        if (const char* family = pango_font_description_get_family(chosen.get())) familyName = family;
        PangoFontMetrics* metrics = pango_font_get_metrics(loaded.get(), nullptr);
        ascent = static_cast<float>(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
        descent = static_cast<float>(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
        pango_font_metrics_unref(metrics);
        emShare = typoAscentShare(loaded.get());
    }
    if (emShare < 0) emShare = ascent + descent > 0 ? ascent / (ascent + descent) : 0.8f;
    std::unique_ptr<TextFont> font(new TextFont(std::move(impl)));
    font->familyName_ = familyName;
    font->ascent_ = ascent;
    font->descent_ = descent;
    font->emAscent_ = emShare * size;
    font->size_ = size;
    font->italic_ = request.italic;
    return font;
}

}  // namespace platform
