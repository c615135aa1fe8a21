// The argument list of one call into script code: inline slots, a heap block only above them.
#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <memory>

namespace larch {

template <size_t InlineCount>
class JSValueArrayN {
public:
    JSValueArrayN() = default;
    explicit JSValueArrayN(size_t count) { resize(count); }
    JSValueArrayN(const JSValueArrayN&) = delete;
    JSValueArrayN& operator=(const JSValueArrayN&) = delete;

    // Slots are left as they were; a resize above the inline slots starts a fresh heap block.
    void resize(size_t count) {
        if (count > InlineCount && count > heapCapacity_) {
            heap_ = std::make_unique<JSValueRef[]>(count);
            heapCapacity_ = count;
        }
        count_ = count;
    }
    size_t size() const { return count_; }
    JSValueRef* data() { return count_ > InlineCount ? heap_.get() : inline_; }
    const JSValueRef* data() const { return count_ > InlineCount ? heap_.get() : inline_; }
    JSValueRef& operator[](size_t i) { return data()[i]; }
    JSValueRef operator[](size_t i) const { return data()[i]; }

private:
    size_t count_ = 0;
    JSValueRef inline_[InlineCount] = {};
    std::unique_ptr<JSValueRef[]> heap_;
    size_t heapCapacity_ = 0;
};

using JSValueArray = JSValueArrayN<8>;

}  // namespace larch
