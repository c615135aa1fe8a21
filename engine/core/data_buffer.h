// The engine's owned byte block (malloc'd), moved between file system, images, network and bindings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace larch {

class DataBuffer {
public:
    DataBuffer() = default;
    ~DataBuffer() { clear(); }
    DataBuffer(DataBuffer&& other) noexcept { moveFrom(other); }
    DataBuffer& operator=(DataBuffer&& other) noexcept {
        if (this != &other) moveFrom(other);
        return *this;
    }
    DataBuffer(const DataBuffer&) = delete;
    DataBuffer& operator=(const DataBuffer&) = delete;

    void moveFrom(DataBuffer& other);
    void clear();
    // Copies the bytes; size 0 leaves the buffer empty. Returns false when memory is short.
    bool assign(const void* bytes, size_t size);
    // Takes ownership of a malloc'd block.
    void adopt(void* block, size_t size);
    // Allocates size bytes (uninitialised); false when memory is short and the buffer stays empty.
    bool allocate(size_t size);
    // Drops the first n bytes; n at or past the size frees the block.
    void consume(size_t n);
    void swap(DataBuffer& other) noexcept;
    void swapWith(DataBuffer& other) noexcept { swap(other); }

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return data_ == nullptr || size_ == 0; }
    std::span<const uint8_t> bytes() const { return {data_, size_}; }
    // Releases ownership of the block to the caller (who frees it with free()).
    uint8_t* release();

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace larch
