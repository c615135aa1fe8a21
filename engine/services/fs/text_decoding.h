// Turns the bytes of a text file into UTF-8: byte-order marks, UTF-16 and other named charsets.
#pragma once

#include "engine/core/data_buffer.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace larch {

// A copy of the bytes followed by a NUL that the size does not count; empty for no bytes.
DataBuffer makeTerminatedBuffer(std::span<const uint8_t> bytes);

// Text-mode treatment of a whole file's bytes; path only names the file in the failure line.
// A failed conversion logs ERROR and keeps the bytes.
DataBuffer decodeTextFile(DataBuffer bytes, const char* charset, std::string_view path);

}  // namespace larch
