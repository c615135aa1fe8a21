// The published ARC4 stream cipher, used to decipher packages enciphered whole under the archive key.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace larch {

// XORs the keystream over the bytes in place from their first byte; no keystream is discarded.
// The key schedule repeats the key's bytes over 256 rounds. An empty key leaves the bytes alone.
void rc4Transform(std::span<uint8_t> bytes, std::string_view key);

}  // namespace larch
