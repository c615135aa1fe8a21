/*
 * Owns at most one malloc'd block together with its length, and passes ownership on by moving the
 * pointer where it can. Assigning, adopting, allocating and moving in all free the old block
 * first, so the source bytes or block must not be the one being replaced.
 */
#include "engine/core/data_buffer.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace larch {

void DataBuffer::moveFrom(DataBuffer& other) {
    if (&other == this) return;  // clearing first would lose the bytes
    clear();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
}

void DataBuffer::clear() {
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
}

bool DataBuffer::assign(const void* bytes, size_t size) {
    clear();
    if (size == 0) return true;
    if (!allocate(size)) return false;
    std::memcpy(data_, bytes, size);
    return true;
}

void DataBuffer::adopt(void* block, size_t size) {
    clear();
    data_ = static_cast<uint8_t*>(block);
    size_ = size;
}

bool DataBuffer::allocate(size_t size) {
    clear();
    if (size == 0) return true;
    data_ = static_cast<uint8_t*>(std::malloc(size));
    if (!data_) return false;
    size_ = size;
    return true;
}

// The rest slides to the front with memmove because the two ranges can overlap: dropping 2 of 10
// bytes moves 8. The block keeps its allocated length.
void DataBuffer::consume(size_t n) {
    if (n == 0) return;
    if (n >= size_) {
        clear();
        return;
    }
    std::memmove(data_, data_ + n, size_ - n);
    size_ -= n;
}

void DataBuffer::swap(DataBuffer& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
}

uint8_t* DataBuffer::release() {
    size_ = 0;
    return std::exchange(data_, nullptr);
}

}  // namespace larch
