// A growable NUL-terminated text buffer with inline first storage; the logger formats into it.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string_view>

namespace larch {

class StringBuilder {
public:
    StringBuilder(char* inlineStorage, size_t capacity);
    StringBuilder();
    ~StringBuilder();
    StringBuilder(const StringBuilder&) = delete;
    StringBuilder& operator=(const StringBuilder&) = delete;

    // Returns the number of characters added.
    int appendFormat(const char* format, va_list args);
    int format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const char* c_str() const { return data_; }
    size_t length() const { return length_; }
    size_t capacity() const { return capacity_; }
    std::string_view view() const { return {data_, length_}; }

private:
    void grow(size_t missing);

    char* inline_;
    char* data_;
    size_t capacity_;
    size_t length_ = 0;
    char empty_[1] = {0};
};

}  // namespace larch
