// Whole files as bytes, for fixtures and for checking what a test made write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace larch::testing {

// The file's bytes; empty when it cannot be read.
std::string readFileBytes(const std::filesystem::path& path);

// Replaces the file with the bytes, creating its parent folders; false on any failure.
bool writeFileBytes(const std::filesystem::path& path, std::string_view bytes);
bool writeFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace larch::testing
