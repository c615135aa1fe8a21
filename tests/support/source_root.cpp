/*
 * Turns LARCH_SOURCE_ROOT into the path from which tests locate their fixtures.
 */
#include "tests/support/source_root.h"

namespace larch::testing {

std::filesystem::path sourceRoot() { return LARCH_SOURCE_ROOT; }

}  // namespace larch::testing
