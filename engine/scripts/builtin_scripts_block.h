// The built-in scripts block compiled into the program: the scripts' texts, each followed by a NUL,
// one after the other in launch-table order, compressed as one zlib stream at build time.
#pragma once

#include <cstddef>

namespace larch::builtin {

extern const unsigned char kScriptsBlock[];
extern const std::size_t kScriptsBlockSize;
extern const std::size_t kScriptsInflatedSize;
// The file names, in block order.
extern const char* const kScriptNames[];
extern const std::size_t kScriptCount;

}  // namespace larch::builtin
