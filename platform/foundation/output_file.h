// A tool's output file written without harm to what stood at its path: a file is replaced whole
// or left as it was, and a device or pipe is written into, never removed or replaced.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes `bytes` to `path`. Where nothing is, or a regular file is (also through a symbolic link,
// which stays), the bytes go to a new file beside it that is renamed into place once whole: a
// failure leaves what was there untouched, and a replaced file keeps its mode. Anything else (a
// device, a pipe) is opened and written as it is; a pipe without a reader is an error, not a wait.
// Only the new file this call made is ever removed. False, with "path: why" in `error` when given.
bool writeOutputFile(const std::string& path, std::string_view bytes, std::string* error = nullptr);

}  // namespace platform
