// The shaper's entry point taken over: each call's glyphs are counted, then the library shapes.
#include "tests/support/glyph_shaping.h"

#include <hb.h>

#include <atomic>
#include <dlfcn.h>

namespace larch::testing {
namespace {

std::atomic<size_t> gShaped{0};

}  // namespace

size_t glyphsShaped() { return gShaped.load(); }

}  // namespace larch::testing

// Exported from the test program (larch_test_shaping names it to the linker).
extern "C" hb_bool_t hb_shape_full(hb_font_t* font, hb_buffer_t* buffer, const hb_feature_t* features,
                                   unsigned int featureCount, const char* const* shapers) {
    using Shape = hb_bool_t (*)(hb_font_t*, hb_buffer_t*, const hb_feature_t*, unsigned int, const char* const*);
    static const auto next = reinterpret_cast<Shape>(dlsym(RTLD_NEXT, "hb_shape_full"));
    larch::testing::gShaped += hb_buffer_get_length(buffer);
    return next ? next(font, buffer, features, featureCount, shapers) : false;
}
