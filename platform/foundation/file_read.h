// A whole file read from a path a user or another file named: a folder, a file past its size
// limit and every system error come back as a reason, never as an exception.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// The file's bytes; none, with the reason in `problem` when given ("is a folder", "is larger than
// N bytes", or the system's own words such as "No such file or directory"), when it cannot be read
// whole.
std::optional<std::string> readWholeFile(const std::string& path, std::size_t maxBytes, std::string* problem = nullptr);

// The same for a file that must be a plain one, such as settings: anything else ("is a folder", "is
// not a regular file": a pipe, a device) is refused at once, never waited on.
std::optional<std::string> readRegularFile(const std::string& path, std::size_t maxBytes, std::string* problem = nullptr);

}  // namespace platform
