// A handle on a script object that does not keep it alive, and the hidden links between script
// objects that only the collector follows. Main thread.
#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <utility>

// Exported by JavaScriptCore, declared only in its private headers.
extern "C" {
typedef struct OpaqueJSWeak* JSWeakRef;
JSWeakRef JSWeakCreate(JSContextGroupRef group, JSObjectRef object);
void JSWeakRelease(JSContextGroupRef group, JSWeakRef weak);
JSObjectRef JSWeakGetObject(JSWeakRef weak);
bool JSObjectSetPrivateProperty(JSContextRef ctx, JSObjectRef object, JSStringRef name, JSValueRef value);
JSValueRef JSObjectGetPrivateProperty(JSContextRef ctx, JSObjectRef object, JSStringRef name);
bool JSObjectDeletePrivateProperty(JSContextRef ctx, JSObjectRef object, JSStringRef name);
}

namespace larch::jsc {

// Reads null from the collection that finds the object dead on: its finaliser may run only when
// the collector later sweeps its memory, and until then a plain pointer to it is already unusable.
class WeakObjectHandle {
public:
    WeakObjectHandle() = default;
    WeakObjectHandle(JSContextRef ctx, JSObjectRef object)
        : group_(JSContextGetGroup(ctx)), weak_(object ? JSWeakCreate(group_, object) : nullptr) {}
    ~WeakObjectHandle() { reset(); }
    WeakObjectHandle(const WeakObjectHandle&) = delete;
    WeakObjectHandle& operator=(const WeakObjectHandle&) = delete;
    WeakObjectHandle(WeakObjectHandle&& other) noexcept
        : group_(std::exchange(other.group_, nullptr)), weak_(std::exchange(other.weak_, nullptr)) {}
    WeakObjectHandle& operator=(WeakObjectHandle&& other) noexcept {
        if (this != &other) {
            reset();
            group_ = std::exchange(other.group_, nullptr);
            weak_ = std::exchange(other.weak_, nullptr);
        }
        return *this;
    }

    // Null once the object was found dead, or when none was given.
    JSObjectRef get() const { return weak_ ? JSWeakGetObject(weak_) : nullptr; }
    explicit operator bool() const { return weak_ != nullptr; }

    void reset() {
        if (weak_) JSWeakRelease(group_, std::exchange(weak_, nullptr));
        group_ = nullptr;
    }

private:
    JSContextGroupRef group_ = nullptr;
    JSWeakRef weak_ = nullptr;
};

}  // namespace larch::jsc
