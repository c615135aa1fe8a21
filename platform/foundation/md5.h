// MD5 digests as lowercase hexadecimal text (libcrypto), for request signatures.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace platform {

// 32 lowercase hexadecimal digits of the digest of the bytes.
std::string md5Hex(std::span<const unsigned char> bytes);
std::string md5Hex(std::string_view text);

}  // namespace platform
