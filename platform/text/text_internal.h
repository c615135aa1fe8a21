// Private parts shared by the font library and its fonts: owned pango, cairo and fontconfig handles.
#pragma once

#include "platform/text/text.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <string_view>

namespace platform {

struct GObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
struct FontDescriptionFree {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
struct CairoDestroy {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
struct CairoSurfaceDestroy {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct FcConfigRelease {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};

using FontMapPtr = std::unique_ptr<PangoFontMap, GObjectUnref>;
using PangoContextPtr = std::unique_ptr<PangoContext, GObjectUnref>;
using LayoutPtr = std::unique_ptr<PangoLayout, GObjectUnref>;
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionFree>;

// The font map and context are shared with every font made from the library and outlive it.
struct SharedPango {
    std::unique_ptr<FcConfig, FcConfigRelease> config;
    FontMapPtr fontMap;
    PangoContextPtr context;
};

struct TextFont::Impl {
    std::shared_ptr<SharedPango> pango;
    FontDescriptionPtr description;
};

// Valid UTF-8 of at most kMaxTextBytes bytes (cut on a character boundary).
std::string cappedUtf8(std::string_view text);
// A one-line layout of the text in the font.
LayoutPtr makeLayout(const TextFont::Impl& font, const std::string& text);

}  // namespace platform
