// Owning handles for JavaScriptCore strings, and property names cached for the life of the process.
#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <utility>

namespace larch::jsc {

// Owns one reference to a script string.
class OwnedString {
public:
    OwnedString() = default;
    explicit OwnedString(const char* utf8) : ref_(JSStringCreateWithUTF8CString(utf8)) {}
    // Takes over a reference the caller already holds (a Create or Copy result).
    static OwnedString adopt(JSStringRef ref) {
        OwnedString s;
        s.ref_ = ref;
        return s;
    }
    // Adds a reference to a string someone else holds.
    static OwnedString retain(JSStringRef ref) { return adopt(ref ? JSStringRetain(ref) : nullptr); }
    ~OwnedString() {
        if (ref_) JSStringRelease(ref_);
    }
    OwnedString(OwnedString&& other) noexcept : ref_(std::exchange(other.ref_, nullptr)) {}
    OwnedString& operator=(OwnedString&& other) noexcept {
        if (this != &other) {
            if (ref_) JSStringRelease(ref_);
            ref_ = std::exchange(other.ref_, nullptr);
        }
        return *this;
    }
    OwnedString(const OwnedString&) = delete;
    OwnedString& operator=(const OwnedString&) = delete;

    JSStringRef get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }

private:
    JSStringRef ref_ = nullptr;
};

// A property name made on first use and kept until the process ends, so hot paths never build
// strings. Main thread only.
class CachedString {
public:
    explicit constexpr CachedString(const char* text) : text_(text) {}
    JSStringRef get() const {
        if (!ref_) ref_ = JSStringCreateWithUTF8CString(text_);
        return ref_;
    }
    const char* text() const { return text_; }

private:
    const char* text_;
    mutable JSStringRef ref_ = nullptr;
};

}  // namespace larch::jsc
