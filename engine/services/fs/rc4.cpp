// ARC4 key schedule and keystream.
#include "engine/services/fs/rc4.h"

#include <array>
#include <utility>

namespace larch {

// Builds a 256-byte permutation from the key and XORs the stream drawn from it over the buffer, so
// a second call with the same key restores the bytes.
void rc4Transform(std::span<uint8_t> bytes, std::string_view key) {
    if (key.empty()) return;
    std::array<uint8_t, 256> state;
    for (int i = 0; i < 256; ++i) state[i] = static_cast<uint8_t>(i);
    // The uint8_t indices wrap at 256, which the cipher needs: 250 + 10 gives 4.
    uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = static_cast<uint8_t>(j + state[i] + static_cast<uint8_t>(key[i % key.size()]));
        std::swap(state[i], state[j]);
    }
    uint8_t a = 0;
    uint8_t b = 0;
    for (uint8_t& byte : bytes) {
        a = static_cast<uint8_t>(a + 1);
        b = static_cast<uint8_t>(b + state[a]);
        std::swap(state[a], state[b]);
        byte ^= state[static_cast<uint8_t>(state[a] + state[b])];
    }
}

}  // namespace larch
