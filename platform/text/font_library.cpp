// The font library: its own fontconfig configuration with our family aliases, the families a
// request is served by, and fonts from it.
#include "platform/text/font_aliases.h"
#include "platform/text/text_internal.h"

#include <hb.h>
#include <pango/pangofc-fontmap.h>

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

struct FontLibrary::Impl {
    std::shared_ptr<SharedPango> pango;
    // The files added, by path: fontconfig keeps every face added, so a file is added once.
    std::unordered_map<std::string, FontFileInfo> files;
    // Whether the machine serves a family, by folded name; forgotten when a file is added.
    std::unordered_map<std::string, bool> served;
};

namespace {

// The families a page's font text may list are looked at up to this many; so many names are
// remembered before they are all forgotten.
constexpr size_t kMaxListedFamilies = 64;
constexpr size_t kMaxKnownFamilies = 1024;

// What a browser here gives a page that names no family the machine has.
constexpr const char* kStandardFamily = "serif";

// The generic families. Those without a face pass as they are, for our aliases and the machine's
// rules to serve; cursive and fantasy are the faces a browser here names for them, when installed.
struct GenericFamily {
    std::string_view name;
    std::string_view face;
};
constexpr GenericFamily kGenericFamilies[] = {{"serif", ""},    {"sans-serif", ""},           {"monospace", ""},
                                              {"system-ui", ""}, {"sans", ""},                 {"cursive", "Comic Sans MS"},
                                              {"fantasy", "Impact"}};

const GenericFamily* genericFamily(std::string_view name) {
    for (const GenericFamily& generic : kGenericFamilies)
        if (generic.name.size() == name.size() && strncasecmp(generic.name.data(), name.data(), name.size()) == 0)
            return &generic;
    return nullptr;
}

// Fontconfig matches a family without case and blanks, so names are compared so too.
std::string foldedFamily(std::string_view name) {
    std::string key;
    for (const char c : name)
        if (c != ' ') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// The names of a comma-separated family list, without their quotes and outer blanks.
std::vector<std::string_view> familyNames(std::string_view list) {
    std::vector<std::string_view> names;
    while (true) {
        const size_t comma = list.find(',');
        std::string_view name = list.substr(0, comma);
        while (!name.empty() && (name.front() == ' ' || name.front() == '"' || name.front() == '\'')) name.remove_prefix(1);
        while (!name.empty() && (name.back() == ' ' || name.back() == '"' || name.back() == '\'')) name.remove_suffix(1);
        if (!name.empty()) names.push_back(name);
        if (comma == std::string_view::npos) return names;
        list.remove_prefix(comma + 1);
    }
}

struct PatternDestroy {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDestroy>;

// Whether a family asked for alone gets a face of its own: one of that family, or of a family our
// aliases or the machine's metric-compatible ones put in its place, which keep its strong binding.
// A family the machine's rules only add as a weak default (its sans-serif for a name it does not
// have) does not count: a browser here would not take it either.
bool machineServes(FcConfig* config, const std::string& family) {
    PatternPtr pattern(FcPatternCreate());
    if (!pattern || !FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str())) ||
        !FcConfigSubstitute(config, pattern.get(), FcMatchPattern))
        return false;
    FcDefaultSubstitute(pattern.get());
    std::vector<std::string> strong;
    FcPatternIter at;
    if (FcPatternFindIter(pattern.get(), &at, FC_FAMILY)) {
        const int count = FcPatternIterValueCount(pattern.get(), &at);
        for (int i = 0; i < count; i++) {
            FcValue value;
            FcValueBinding binding;
            if (FcPatternIterGetValue(pattern.get(), &at, i, &value, &binding) == FcResultMatch &&
                value.type == FcTypeString && binding == FcValueBindingStrong)
                strong.push_back(foldedFamily(reinterpret_cast<const char*>(value.u.s)));
        }
    }
    FcResult result = FcResultNoMatch;
    const PatternPtr match(FcFontMatch(config, pattern.get(), &result));
    FcChar8* name = nullptr;
    for (int i = 0; match && FcPatternGetString(match.get(), FC_FAMILY, i, &name) == FcResultMatch; i++)
        if (std::find(strong.begin(), strong.end(), foldedFamily(reinterpret_cast<const char*>(name))) != strong.end())
            return true;
    return false;
}

}  // namespace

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
    impl_->served.clear();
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

bool FontLibrary::serves(std::string_view family) {
    std::string key = foldedFamily(family);
    if (const auto known = impl_->served.find(key); known != impl_->served.end()) return known->second;
    const bool served = machineServes(impl_->pango->config.get(), std::string(family));
    if (impl_->served.size() >= kMaxKnownFamilies) impl_->served.clear();
    impl_->served.emplace(std::move(key), served);
    return served;
}

std::string FontLibrary::servedFamilies(const FontRequest& request) {
    const auto isFileFace = [&](std::string_view name) {
        const std::string key = foldedFamily(name);
        for (const auto& [path, info] : impl_->files)
            if (!info.face.empty() && foldedFamily(info.face) == key) return true;
        return false;
    };
    std::string served;
    const std::vector<std::string_view> names = familyNames(request.family);
    for (size_t i = 0; i < names.size() && i < kMaxListedFamilies; i++) {
        std::string_view name = names[i];
        const GenericFamily* generic = genericFamily(name);
        if (generic && !generic->face.empty()) name = generic->face;
        if (!generic || !generic->face.empty()) {
            if (!request.fileFace && isFileFace(name)) continue;
            if (!serves(name)) continue;
        }
        if (!served.empty()) served += ',';
        served += name;
    }
    return served.empty() ? kStandardFamily : served;
}

namespace {

// Whether the font is a face that slants of its own, and not an upright one sheared by
// fontconfig's synthetic rule.
bool isSlantedFace(PangoFont* font) {
    if (!font || !PANGO_IS_FC_FONT(font)) return false;
    FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(font));
    int slant = FC_SLANT_ROMAN;
    if (!pattern || FcPatternGetInteger(pattern, FC_SLANT, 0, &slant) != FcResultMatch || slant == FC_SLANT_ROMAN)
        return false;
    FcMatrix* matrix = nullptr;
    return FcPatternGetMatrix(pattern, FC_MATRIX, 0, &matrix) != FcResultMatch || (matrix->xy == 0 && matrix->yx == 0);
}

}  // namespace

std::unique_ptr<TextFont> FontLibrary::font(const FontRequest& request) {
    auto impl = std::make_unique<TextFont::Impl>();
    impl->pango = impl_->pango;
    const float size = std::clamp(request.size, 0.0f, kMaxFontSize);
    impl->description.reset(pango_font_description_new());
    pango_font_description_set_family(impl->description.get(), servedFamilies(request).c_str());
    pango_font_description_set_absolute_size(impl->description.get(), static_cast<double>(size) * PANGO_SCALE);
    pango_font_description_set_weight(impl->description.get(), request.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(impl->description.get(), request.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    const auto load = [&impl] {
        return std::unique_ptr<PangoFont, GObjectUnref>(
            pango_font_map_load_font(impl->pango->fontMap.get(), impl->pango->context.get(), impl->description.get()));
    };
    std::unique_ptr<PangoFont, GObjectUnref> loaded = load();
    // The family's italic face where it has one; else its upright face, which we shear ourselves.
    const bool sheared = request.italic && !isSlantedFace(loaded.get());
    if (sheared) {
        pango_font_description_set_style(impl->description.get(), PANGO_STYLE_NORMAL);
        loaded = load();
    }

    std::string familyName = request.family;
    float ascent = 0, descent = 0, emShare = -1;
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
    font->sheared_ = sheared;
    return font;
}

}  // namespace platform
