// The source tree's root, for fixtures kept beside the tests. Not derived from __FILE__, which a
// compiler cache may make relative to the build folder.
#pragma once

#include <filesystem>

namespace larch::testing {

std::filesystem::path sourceRoot();

}  // namespace larch::testing
