/*
 * Appends printf-style text to a NUL-terminated buffer that starts in the caller's storage or a
 * one-byte member and moves to the heap once the text outgrows it. Formatting tries the space
 * left, and on a shortfall grows the block and runs again. Growing moves the text, so a pointer
 * from c_str() holds only until the next append.
 */
#include "engine/core/string_builder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace larch {

StringBuilder::StringBuilder(char* inlineStorage, size_t capacity)
    : inline_(inlineStorage), data_(inlineStorage), capacity_(capacity) {
    if (capacity_ > 0) data_[0] = '\0';
}

StringBuilder::StringBuilder() : inline_(empty_), data_(empty_), capacity_(1) {}

StringBuilder::~StringBuilder() {
    if (data_ != inline_) std::free(data_);
}

void StringBuilder::grow(size_t missing) {
    constexpr size_t kMiB = 1u << 20;
    size_t doubled = capacity_ < kMiB ? capacity_ * 2 : capacity_ + kMiB;
    // Room for the text and its NUL, rounded up to 32: capacity 64 and 6 missing give 96, but
    // doubling to 128 wins.
    size_t needed = (capacity_ + missing + 1 + 31) & ~size_t{31};
    size_t newCapacity = doubled > needed ? doubled : needed;
    auto* block = static_cast<char*>(std::malloc(newCapacity));
    if (!block) std::abort();
    std::memcpy(block, data_, length_ + 1);
    if (data_ != inline_) std::free(data_);
    data_ = block;
    capacity_ = newCapacity;
}

int StringBuilder::appendFormat(const char* format, va_list args) {
    for (;;) {
        size_t space = capacity_ - length_;
        va_list copy;
        // vsnprintf uses up its va_list, so each try needs a fresh copy.
        va_copy(copy, args);
        errno = 0;
        int n = std::vsnprintf(data_ + length_, space, format, copy);
        va_end(copy);
        if (n < 0) {
            // Drops whatever a failed call left behind, keeping the earlier text terminated.
            data_[length_] = '\0';
            return 0;
        }
        if (static_cast<size_t>(n) < space) {
            length_ += static_cast<size_t>(n);
            return n;
        }
        grow(static_cast<size_t>(n) - space);
    }
}

int StringBuilder::format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = appendFormat(format, args);
    va_end(args);
    return n;
}

}  // namespace larch
