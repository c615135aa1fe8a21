// The script object model: native objects that scripts see (ScriptObject), the holders of plain
// script objects and functions (CoreObject, CoreFunction), their counted references, and the
// wrapper keep-alive rule for objects handed to scripts. Main thread only.
#pragma once

#include "engine/core/script/jsc_weak_handle.h"
#include "engine/core/script/script_value.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace larch {

// Identifies the C++ class of a native object; a class's tag names its base class's tag as parent,
// so an argument is accepted only when it is of the wanted class or derives from it.
struct ScriptTypeTag {
    const char* name;
    const ScriptTypeTag* parent;
};

constexpr bool isTypeOrSubtype(const ScriptTypeTag* tag, const ScriptTypeTag& wanted) {
    for (; tag; tag = tag->parent)
        if (tag == &wanted) return true;
    return false;
}

class ScriptObject {
public:
    static const ScriptTypeTag kTypeTag;

    // refCount 1 (the creator's), protectCount 0, no wrapper.
    explicit ScriptObject(const ScriptTypeTag& tag = kTypeTag);
    virtual ~ScriptObject();
    ScriptObject(const ScriptObject&) = delete;
    ScriptObject& operator=(const ScriptObject&) = delete;

    // Makes the wrapper with the object's script class (jsc::createWrapper); the base has no class
    // and is never wrapped.
    virtual void createWrapper(JSContextRef ctx);

    // A strong native hold: keeps the object and, while a wrapper exists, protects the wrapper.
    void retain();
    void release();
    // A plain reference keeps the object only (wrapper references, toNativeObject results, object
    // values). Dropping the last one deletes the object.
    void addPlainRef() { ++refCount_; }
    void dropPlainRef();

    // Cuts the tie to the wrapper (its private data is cleared) and drops the wrapper's reference,
    // which may delete this object.
    void detach();

    // The native memory (GL storage and the like) that only this object's deletion frees; replaces
    // the amount given before. Script collection knows nothing of it, and its wrapper is small, so
    // what is handed out this way is what decides when a collection is due.
    void setNativeMemoryCost(size_t bytes);
    size_t nativeMemoryCost() const { return nativeMemoryCost_; }
    // True once the native memory handed to objects since the last full collection passes the
    // larger of a floor and what was live after that collection.
    static bool nativeMemoryCollectionDue();
    // A full collection has run: growth counts from here.
    static void nativeMemoryCollected();
    // Makes a collection due after the next drawn frame: for native memory that only the
    // collection of wrappers kept past an earlier one can free.
    static void requestCollection();
    // The native memory handed to objects since the last full collection.
    static size_t nativeMemorySinceCollection();
    static size_t liveNativeMemory();
    // The object a wrapper's private data names when it is a bound native object, else null: the
    // objects the engine makes for its classes' constructors hold data of their own there.
    static ScriptObject* boundFromPrivate(void* data);

    JSObjectRef wrapper() const { return wrapper_; }
    // The wrapper, unless the collector found it dead: the tie to it is cut first, as its
    // finaliser would, so that it is never handed out again.
    JSObjectRef liveWrapper();
    JSGlobalContextRef context() const { return context_; }
    int refCount() const { return refCount_; }
    int protectCount() const { return protectCount_; }
    uint32_t lastUsedFrame() const { return lastUsedFrame_; }
    const ScriptTypeTag& typeTag() const { return *tag_; }

    // This object as T when its class is T or derives from it; null otherwise.
    template <class T>
    T* as() {
        return isTypeOrSubtype(tag_, T::kTypeTag) ? static_cast<T*>(this) : nullptr;
    }

    // Calls the wrapper's method `name` (read anew on every call) with the wrapper as this. An
    // exception is reported; the result is converted to the wanted kind (kValueUndefined: ignored).
    // Undefined when there is no wrapper or the property is not a function.
    static ScriptValue invoke(ScriptObject* object, uint32_t wantedKind, JSStringRef name,
                              std::span<const ScriptValue> args = {});
    static ScriptValue invoke(ScriptObject* object, uint32_t wantedKind, const char* name,
                              std::span<const ScriptValue> args = {});
    static ScriptValue invokeAtom(ScriptObject* object, uint32_t wantedKind, int nameIndex,
                                  std::span<const ScriptValue> args = {});
    // invokeAtom with one text argument, the result dropped.
    static void invokeAtomWithString(ScriptObject* object, int nameIndex, std::string_view text);
    // Thin forms of invokeAtom and invoke for listeners; each drops the result.
    static void invokeAtomWithStrings(ScriptObject* object, int nameIndex, std::string_view first,
                                      std::string_view second);
    static void invokeWithString(ScriptObject* object, const char* name, std::string_view text);
    static void invokeWithStringInt(ScriptObject* object, const char* name, std::string_view text, int64_t number);
    // A missing text is passed as null.
    static void invokeWithIntString(ScriptObject* object, const char* name, int64_t number,
                                    std::optional<std::string_view> text);
    static void invokeWithInts(ScriptObject* object, const char* name, int64_t first, int64_t second);

    // Once after every drawn frame: releases the recently created wrappers not handed to a script
    // for more than four frames, then advances the frame counter.
    static void sweepRecentWrappers();
    static uint32_t frameCounter();
    static void resetFrameCounter();
    // Releases every entry of the recently created wrapper list.
    static void releaseRecentWrappers();
    // Detaches every bound object whose wrapper lives in the context, until none is left.
    static void detachAll(JSGlobalContextRef context);
    static size_t recentWrapperCount();
    static size_t boundObjectCount();

protected:
    JSObjectRef wrapper_ = nullptr;
    JSGlobalContextRef context_ = nullptr;

    ScriptObject(const ScriptTypeTag& tag, int initialProtectCount);

private:
    friend struct ScriptObjectInternals;

    int refCount_ = 1;
    int protectCount_ = 0;
    uint32_t lastUsedFrame_ = 0;
    size_t nativeMemoryCost_ = 0;
    const ScriptTypeTag* tag_;
    bool bound_ = false;  // has a wrapper of its own class
    // On the wrapper: a wrapper nothing protects may be found dead by a collection long before
    // its finaliser runs, and from then on it must not be handed out.
    jsc::WeakObjectHandle watch_;
    // The place in the recently created wrapper list, which then holds the object; kNotRecent
    // when it is not there.
    static constexpr size_t kNotRecent = static_cast<size_t>(-1);
    size_t recentIndex_ = kNotRecent;
};

// A holder that the engine lets go of at its destruction; kept in a list of all live ones.
class TrackedScriptObject : public ScriptObject {
public:
    static const ScriptTypeTag kTypeTag;
    // refCount 1 and protectCount 1.
    explicit TrackedScriptObject(const ScriptTypeTag& tag);
    ~TrackedScriptObject() override;
    virtual void releaseScriptValue() = 0;

    // Lets every live holder of the given global context (all when null) go of its value.
    static void releaseAllScriptValues(JSGlobalContextRef context);

private:
    TrackedScriptObject* prev_ = nullptr;
    TrackedScriptObject* next_ = nullptr;
};

// The native holder of a plain script object: its wrapper is the held object itself.
class CoreObject : public TrackedScriptObject {
public:
    static const ScriptTypeTag kTypeTag;
    CoreObject(JSContextRef ctx, JSObjectRef object);
    ~CoreObject() override;
    void createWrapper(JSContextRef) override {}
    void releaseScriptValue() override;

protected:
    CoreObject(JSContextRef ctx, JSObjectRef object, const ScriptTypeTag& tag);
};

// The native holder of a script function.
class CoreFunction : public CoreObject {
public:
    static const ScriptTypeTag kTypeTag;
    CoreFunction(JSContextRef ctx, JSObjectRef function);
    // Calls the function with thisObject's script value as this (null this without one); reports
    // an exception; the result converted to the wanted kind. Undefined once the holder holds nothing.
    ScriptValue call(uint32_t wantedKind, ScriptObject* thisObject, std::span<const ScriptValue> args = {});
};

// A strong counted reference (retain/release) to a native script object.
template <class T>
class ObjectRef {
public:
    ObjectRef() = default;
    explicit ObjectRef(T* object) { reset(object); }
    ~ObjectRef() {
        if (object_) object_->release();
    }
    ObjectRef(const ObjectRef& other) { reset(other.object_); }
    ObjectRef& operator=(const ObjectRef& other) {
        reset(other.object_);
        return *this;
    }
    ObjectRef(ObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ObjectRef& operator=(ObjectRef&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(object_, std::exchange(other.object_, nullptr));
            if (old) old->release();
        }
        return *this;
    }

    // Nothing when the object is already held.
    void reset(T* object = nullptr) {
        if (object == object_) return;
        if (object) object->retain();
        T* old = std::exchange(object_, object);
        if (old) old->release();
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

// The same, for holders (CoreObject, CoreFunction).
template <class T>
class ScriptRef : public ObjectRef<T> {
public:
    using ObjectRef<T>::ObjectRef;
};

// A plain counted reference (refCount only, the wrapper left unprotected): for holders that must
// keep the native object but must not keep its wrapper from collection, such as GL bindings, which
// would otherwise root a cycle through script properties. Storing takes the new reference before
// the old goes.
template <class T>
class PlainRef {
public:
    PlainRef() = default;
    ~PlainRef() { reset(); }
    PlainRef(const PlainRef&) = delete;
    PlainRef& operator=(const PlainRef&) = delete;
    PlainRef(PlainRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    PlainRef& operator=(PlainRef&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(object_, std::exchange(other.object_, nullptr));
            if (old) old->dropPlainRef();
        }
        return *this;
    }

    void reset(T* object = nullptr) {
        if (object) object->addPlainRef();
        T* old = std::exchange(object_, object);
        if (old) old->dropPlainRef();
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

// Owns one plain reference: what jsc::toNativeObject hands to a binding for the length of a call.
template <class T>
class NativeRef {
public:
    NativeRef() = default;
    static NativeRef adopt(T* object) {
        NativeRef ref;
        ref.object_ = object;
        return ref;
    }
    ~NativeRef() {
        if (object_) object_->dropPlainRef();
    }
    NativeRef(NativeRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    NativeRef& operator=(NativeRef&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(object_, std::exchange(other.object_, nullptr));
            if (old) old->dropPlainRef();
        }
        return *this;
    }
    NativeRef(const NativeRef&) = delete;
    NativeRef& operator=(const NativeRef&) = delete;

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // Hands the plain reference to the caller.
    T* take() { return std::exchange(object_, nullptr); }

private:
    T* object_ = nullptr;
};

// Makes a native object with its creation reference owned by the returned handle.
template <class T, class... Args>
NativeRef<T> makeScriptObject(Args&&... args) {
    return NativeRef<T>::adopt(new T(std::forward<Args>(args)...));
}

namespace jsc {

// The shared finaliser of every script class: detaches the native object of a collected wrapper.
void finalizeWrapper(JSObjectRef object);

// Makes the object's wrapper of the class unless it has one.
void createWrapper(JSContextRef ctx, JSClassRef cls, ScriptObject* object);
// The same for a class registered with registerClassOnPlainPrototype: the wrapper's prototype is
// the class's plain prototype.
void createWrapperOnPlainPrototype(JSContextRef ctx, JSClassRef cls, ScriptObject* object);
// Binds a new script object to its native object: the wrapper takes a plain reference.
void bindNativeObject(JSContextRef ctx, ScriptObject* object, JSObjectRef scriptObject);
// The script value under which the object is handed to a script (null for no object or no wrapper);
// a new wrapper is kept alive until it has not been handed out for more than four drawn frames.
JSValueRef wrapNativeObject(JSContextRef ctx, ScriptObject* object);

// The native object behind a value: a wrapper's object, else the one holder of that script object
// (made on first use). Null for non-objects.
NativeRef<ScriptObject> toNativeObject(JSContextRef ctx, JSValueRef value);
// The same for functions only.
NativeRef<CoreFunction> toNativeFunction(JSContextRef ctx, JSValueRef value);

// The native object of a wrapper, without a new reference (the wrapper keeps it during a callback);
// null for every other value.
ScriptObject* wrappedObject(JSContextRef ctx, JSValueRef value);

// The native object behind a value when it is a T (or derives from T); null for any other value, so
// an argument of the wrong class counts as none.
template <class T>
NativeRef<T> toNativeObjectOf(JSContextRef ctx, JSValueRef value) {
    if (ScriptObject* object = wrappedObject(ctx, value)) {
        T* typed = object->as<T>();
        if (!typed) return {};
        typed->addPlainRef();
        return NativeRef<T>::adopt(typed);
    }
    if (!isTypeOrSubtype(&CoreObject::kTypeTag, T::kTypeTag) &&
        !isTypeOrSubtype(&CoreFunction::kTypeTag, T::kTypeTag))
        return {};
    NativeRef<ScriptObject> any = toNativeObject(ctx, value);
    if (!any || !any->template as<T>()) return {};
    return NativeRef<T>::adopt(static_cast<T*>(any.take()));
}

// The native object of a wrapper as T, without a new reference; null when it is not a T.
template <class T>
T* nativeObjectOf(JSContextRef ctx, JSValueRef value) {
    ScriptObject* object = wrappedObject(ctx, value);
    return object ? object->as<T>() : nullptr;
}

}  // namespace jsc
}  // namespace larch
