// The element buffer's index copy and its cache of range maxima.
#include "engine/gl/webgl/webgl_element_indices.h"

#include <cstring>

namespace larch {
namespace {

// Each index is copied out with memcpy, so the bytes need no alignment for Index. The maximum is
// kept in Index's own width and widened on return; a count of 0 gives 0.
template <class Index>
uint32_t webglLargestIndex(const uint8_t* bytes, uint64_t count) {
    Index largest = 0;
    for (uint64_t i = 0; i < count; ++i) {
        Index value;
        std::memcpy(&value, bytes + i * sizeof(Index), sizeof(Index));
        if (value > largest) largest = value;
    }
    return largest;
}

}  // namespace

size_t WebGLElementIndices::indexBytes(GLenum type) {
    switch (type) {
        case GL_UNSIGNED_BYTE: return 1;
        case GL_UNSIGNED_SHORT: return 2;
        case GL_UNSIGNED_INT: return 4;
        default: return 0;
    }
}

bool WebGLElementIndices::assign(size_t size, const void* data) {
    // Cache keys name a range, not its contents, so any change to the bytes must drop every
    // remembered maximum.
    cache_.clear();
    if (size > kMaxBytes) {
        clear();
        return false;
    }
    bytes_.assign(size, 0);
    if (data && size > 0) std::memcpy(bytes_.data(), data, size);
    return true;
}

void WebGLElementIndices::update(size_t offset, std::span<const uint8_t> data) {
    cache_.clear();
    // Subtracting after the offset test keeps the range check from wrapping, as offset + size
    // could.
    if (offset > bytes_.size() || data.size() > bytes_.size() - offset) return;
    if (!data.empty()) std::memcpy(bytes_.data() + offset, data.data(), data.size());
}

void WebGLElementIndices::clear() {
    bytes_ = {};
    cache_.clear();
}

std::optional<uint32_t> WebGLElementIndices::maxIndex(uint64_t offset, uint64_t count, GLenum type) {
    const uint64_t size = indexBytes(type);
    // The order matters: size 0 stops before the modulo and division, and offset is bounded before
    // the subtraction. With 12 bytes, offset 4 and GL_UNSIGNED_SHORT, (12 - 4) / 2 allows 4
    // indices; a count of 5 gives none.
    if (size == 0 || offset % size != 0 || offset > bytes_.size() || count > (bytes_.size() - offset) / size)
        return std::nullopt;
    const auto key = std::make_tuple(offset, count, type);
    if (const auto found = cache_.find(key); found != cache_.end()) return found->second;
    const uint8_t* start = bytes_.data() + offset;
    uint32_t largest = 0;
    if (type == GL_UNSIGNED_BYTE) largest = webglLargestIndex<uint8_t>(start, count);
    if (type == GL_UNSIGNED_SHORT) largest = webglLargestIndex<uint16_t>(start, count);
    if (type == GL_UNSIGNED_INT) largest = webglLargestIndex<uint32_t>(start, count);
    // A full cache is emptied whole before the new range goes in.
    if (cache_.size() >= kMaxCachedRanges) cache_.clear();
    cache_.emplace(key, largest);
    return largest;
}

}  // namespace larch
