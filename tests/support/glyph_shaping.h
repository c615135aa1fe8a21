// Counts the glyphs the text shaper shapes in this process, to measure what laying text out costs:
// the program's own hb_shape_full takes the place of the library's for every caller (pango among
// them) and hands on to it. Link larch_test_shaping to have it.
#pragma once

#include <cstddef>

namespace larch::testing {

// Glyphs shaped since the process started, on any thread.
size_t glyphsShaped();

}  // namespace larch::testing
