// MD5 through libcrypto's one-shot EVP digest.
#include "platform/foundation/md5.h"

#include <openssl/evp.h>

#include <array>

namespace platform {

// Returns an empty string when the digest fails, so a caller can tell that from a real digest.
// Each byte gives two digits, high half first: 0x0A becomes "0a".
std::string md5Hex(std::span<const unsigned char> bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr) != 1) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        text.push_back(kHex[digest[i] >> 4]);
        text.push_back(kHex[digest[i] & 0x0F]);
    }
    return text;
}

// Hashes the characters as raw bytes, without any terminator.
std::string md5Hex(std::string_view text) {
    return md5Hex(std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

}  // namespace platform
