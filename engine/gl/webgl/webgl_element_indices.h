// The CPU copy of an element buffer's indices and the largest index of each range draws asked
// about, so that a draw can be checked against its vertex buffers without reading GL back.
#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

namespace larch {

class WebGLElementIndices {
public:
    // Past this an element buffer is refused (GL_OUT_OF_MEMORY): its copy must stay affordable.
    static constexpr size_t kMaxBytes = size_t{1} << 28;

    // Bytes of one index of `type`; 0 for a type that is not an index type.
    static size_t indexBytes(GLenum type);

    // bufferData: `size` bytes of `data`, or zeros without data. False (nothing kept) past kMaxBytes.
    bool assign(size_t size, const void* data);
    // bufferSubData inside the copy; the caller has checked the range.
    void update(size_t offset, std::span<const uint8_t> data);
    void clear();
    std::span<const uint8_t> bytes() const { return bytes_; }

    // The largest of `count` indices of `type` from byte `offset`; none for a range past the copy,
    // a misaligned offset or another type. Remembered until the data changes.
    std::optional<uint32_t> maxIndex(uint64_t offset, uint64_t count, GLenum type);

private:
    // A draw loop asks for a few ranges; a script asking for ever new ones starts the cache anew.
    static constexpr size_t kMaxCachedRanges = 256;

    std::vector<uint8_t> bytes_;
    std::map<std::tuple<uint64_t, uint64_t, GLenum>, uint32_t> cache_;
};

}  // namespace larch
