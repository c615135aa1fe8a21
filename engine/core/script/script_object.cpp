// Reference counts, wrappers, holders and the recently created wrapper list.
#include "engine/core/script/script_object.h"

#include "engine/core/script/js_string.h"
#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/predefined_names.h"
#include "engine/core/script/script_convert.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace larch {

const ScriptTypeTag ScriptObject::kTypeTag{"ScriptObject", nullptr};
const ScriptTypeTag TrackedScriptObject::kTypeTag{"TrackedScriptObject", &ScriptObject::kTypeTag};
const ScriptTypeTag CoreObject::kTypeTag{"CoreObject", &TrackedScriptObject::kTypeTag};
const ScriptTypeTag CoreFunction::kTypeTag{"CoreFunction", &CoreObject::kTypeTag};

// Process-wide tables of the object model; main thread only.
struct ScriptObjectInternals {
    std::unordered_map<JSObjectRef, CoreObject*> holders;
    std::unordered_set<ScriptObject*> bound;
    std::vector<ScriptObject*> recent;
    uint32_t frameCounter = 0;
    TrackedScriptObject* trackedHead = nullptr;
    // Native memory of live objects, and how much was handed out since the last full collection
    // and was live right after it.
    size_t liveNativeMemory = 0;
    size_t nativeMemoryGrowth = 0;
    size_t nativeMemoryAfterCollection = 0;
    bool collectionRequested = false;

    static ScriptObjectInternals& get() {
        static ScriptObjectInternals tables;
        return tables;
    }

    // Removes the object from the recent list; true when it was there (its retain is then the
    // caller's to drop).
    bool removeFromRecent(ScriptObject* object) {
        const size_t index = object->recentIndex_;
        if (index >= recent.size() || recent[index] != object) return false;
        object->recentIndex_ = kNotRecent;
        if (index + 1 < recent.size()) {
            recent[index] = recent.back();
            recent[index]->recentIndex_ = index;
        }
        recent.pop_back();
        return true;
    }
    static constexpr size_t kNotRecent = ScriptObject::kNotRecent;

    // Clears the wrapper tie; the caller drops the wrapper's plain reference when it should.
    void unbind(ScriptObject* object) {
        object->watch_.reset();
        JSObjectSetPrivate(object->wrapper_, nullptr);
        if (object->protectCount_ > 0) JSValueUnprotect(object->context_, object->wrapper_);
        object->wrapper_ = nullptr;
        object->context_ = nullptr;
        object->bound_ = false;
        bound.erase(object);
    }

    static void bind(JSContextRef ctx, ScriptObject* object, JSObjectRef scriptObject) {
        object->wrapper_ = scriptObject;
        object->context_ = JSContextGetGlobalContext(ctx);
        object->bound_ = true;
        JSObjectSetPrivate(scriptObject, object);
        object->watch_ = jsc::WeakObjectHandle(ctx, scriptObject);
        object->addPlainRef();
        get().bound.insert(object);
        // A native hold made before the wrapper existed protects it from now on.
        if (object->protectCount_ > 0) JSValueProtect(ctx, scriptObject);
    }

    // A dead wrapper is never touched: its finaliser, still to run, finds the object no longer
    // bound to it and leaves it alone.
    void forgetCollected(ScriptObject* object) {
        object->addPlainRef();  // keeps this alive until the end
        object->watch_.reset();
        object->wrapper_ = nullptr;
        object->context_ = nullptr;
        object->bound_ = false;
        bound.erase(object);
        if (removeFromRecent(object)) object->release();
        object->dropPlainRef();  // the wrapper's reference
        object->dropPlainRef();
    }

    static JSValueRef wrap(JSContextRef ctx, ScriptObject* object) {
        if (!object) return JSValueMakeNull(ctx);
        auto& tables = get();
        // Forgetting a dead wrapper drops its reference, which may be the object's last.
        object->addPlainRef();
        const NativeRef<ScriptObject> guard = NativeRef<ScriptObject>::adopt(object);
        if (object->liveWrapper()) {
            object->lastUsedFrame_ = tables.frameCounter;
            return object->wrapper_;
        }
        object->createWrapper(ctx);
        if (!object->wrapper_) return JSValueMakeNull(ctx);
        if (object->recentIndex_ == kNotRecent) {
            object->retain();
            object->recentIndex_ = tables.recent.size();
            tables.recent.push_back(object);
        }
        object->lastUsedFrame_ = tables.frameCounter;
        return object->wrapper_;
    }

    static void setInitialProtectCount(ScriptObject* object, int count) { object->protectCount_ = count; }
};

namespace {

ScriptObjectInternals& scriptObjectTables() { return ScriptObjectInternals::get(); }

// The native object in a value's private data. The global object's private data is the engine,
// never a native object.
ScriptObject* scriptObjectPrivate(JSContextRef ctx, JSValueRef value) {
    if (!value || !JSValueIsObject(ctx, value)) return nullptr;
    JSObjectRef object = JSValueToObject(ctx, value, nullptr);
    if (!object || object == JSContextGetGlobalObject(ctx)) return nullptr;
    return static_cast<ScriptObject*>(JSObjectGetPrivate(object));
}

ScriptValue invokeScriptFunction(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject,
                                 uint32_t wantedKind, std::span<const ScriptValue> args) {
    JSValueArray argv;
    jsc::toJSValues(ctx, args, argv);
    JSValueRef exception = nullptr;
    JSValueRef result = JSObjectCallAsFunction(ctx, function, thisObject, argv.size(), argv.data(), &exception);
    if (exception) {
        jsc::reportException(ctx, exception);
        result = JSValueMakeUndefined(ctx);
    }
    if (wantedKind == kValueUndefined) return {};
    return jsc::toScriptValue(ctx, result, wantedKind);
}

}  // namespace

ScriptObject::ScriptObject(const ScriptTypeTag& tag) : tag_(&tag) {}

ScriptObject::ScriptObject(const ScriptTypeTag& tag, int initialProtectCount)
    : protectCount_(initialProtectCount), tag_(&tag) {}

ScriptObject::~ScriptObject() {
    auto& tables = scriptObjectTables();
    tables.liveNativeMemory -= nativeMemoryCost_;
    if (bound_ && wrapper_) tables.unbind(this);
    tables.removeFromRecent(this);
}

void ScriptObject::createWrapper(JSContextRef) {}

JSObjectRef ScriptObject::liveWrapper() {
    if (wrapper_ && bound_ && protectCount_ == 0 && watch_ && !watch_.get()) scriptObjectTables().forgetCollected(this);
    return wrapper_;
}

void ScriptObject::retain() {
    ++refCount_;
    // A wrapper found dead must not be protected: its memory goes at the next sweep.
    if (protectCount_ == 0 && liveWrapper()) JSValueProtect(context_, wrapper_);
    ++protectCount_;
}

void ScriptObject::release() {
    if (protectCount_ == 1 && wrapper_) JSValueUnprotect(context_, wrapper_);
    if (protectCount_ > 0) --protectCount_;
    dropPlainRef();
}

void ScriptObject::dropPlainRef() {
    if (--refCount_ == 0) delete this;
}

void ScriptObject::detach() {
    if (!wrapper_ || !bound_) return;
    auto& tables = scriptObjectTables();
    addPlainRef();  // keeps this alive until the end
    tables.unbind(this);
    if (tables.removeFromRecent(this)) release();
    dropPlainRef();  // the wrapper's reference
    dropPlainRef();
}

void ScriptObject::setNativeMemoryCost(size_t bytes) {
    auto& tables = scriptObjectTables();
    if (bytes > nativeMemoryCost_) tables.nativeMemoryGrowth += bytes - nativeMemoryCost_;
    tables.liveNativeMemory = tables.liveNativeMemory - nativeMemoryCost_ + bytes;
    nativeMemoryCost_ = bytes;
}

bool ScriptObject::nativeMemoryCollectionDue() {
    // Below the floor a collection frees too little to be worth a frame's time; above it the
    // budget grows with what stays live, so a game that keeps much alive is not collected on
    // every new object.
    static constexpr size_t kNativeMemoryBudgetFloor = size_t{64} << 20;
    const auto& tables = scriptObjectTables();
    return tables.collectionRequested ||
           tables.nativeMemoryGrowth > std::max(kNativeMemoryBudgetFloor, tables.nativeMemoryAfterCollection);
}

void ScriptObject::nativeMemoryCollected() {
    auto& tables = scriptObjectTables();
    tables.nativeMemoryGrowth = 0;
    tables.nativeMemoryAfterCollection = tables.liveNativeMemory;
    tables.collectionRequested = false;
}

void ScriptObject::requestCollection() { scriptObjectTables().collectionRequested = true; }

size_t ScriptObject::nativeMemorySinceCollection() { return scriptObjectTables().nativeMemoryGrowth; }

size_t ScriptObject::liveNativeMemory() { return scriptObjectTables().liveNativeMemory; }

ScriptObject* ScriptObject::boundFromPrivate(void* data) {
    auto* object = static_cast<ScriptObject*>(data);
    return scriptObjectTables().bound.count(object) ? object : nullptr;
}

ScriptValue ScriptObject::invoke(ScriptObject* object, uint32_t wantedKind, JSStringRef name,
                                 std::span<const ScriptValue> args) {
    if (!object || !object->wrapper_ || !name) return {};
    NativeRef<ScriptObject> guard = NativeRef<ScriptObject>::adopt(object);
    object->addPlainRef();
    if (!object->liveWrapper()) return {};
    JSContextRef ctx = object->context_;
    JSObjectRef self = object->wrapper_;
    // A throwing read of the method is the helper layer's failure, printed; only what the method
    // itself throws is reported.
    JSValueRef property = jsc::getProperty(ctx, self, name);
    if (!property || !JSValueIsObject(ctx, property)) return {};
    JSObjectRef function = JSValueToObject(ctx, property, nullptr);
    if (!function || !JSObjectIsFunction(ctx, function)) return {};
    return invokeScriptFunction(ctx, function, self, wantedKind, args);
}

ScriptValue ScriptObject::invoke(ScriptObject* object, uint32_t wantedKind, const char* name,
                                 std::span<const ScriptValue> args) {
    if (!object || !object->wrapper_ || !name) return {};
    jsc::OwnedString property(name);
    return invoke(object, wantedKind, property.get(), args);
}

ScriptValue ScriptObject::invokeAtom(ScriptObject* object, uint32_t wantedKind, int nameIndex,
                                     std::span<const ScriptValue> args) {
    return invoke(object, wantedKind, jsc::predefinedName(nameIndex), args);
}

void ScriptObject::sweepRecentWrappers() {
    auto& tables = scriptObjectTables();
    std::vector<ScriptObject*> expired;
    size_t kept = 0;
    for (ScriptObject* object : tables.recent) {
        if (tables.frameCounter - object->lastUsedFrame_ > 4) {
            object->recentIndex_ = kNotRecent;
            expired.push_back(object);
        } else {
            object->recentIndex_ = kept;
            tables.recent[kept++] = object;
        }
    }
    tables.recent.resize(kept);
    // Released only once the list is consistent: a release may delete objects that touch it.
    for (ScriptObject* object : expired) object->release();
    ++tables.frameCounter;
}

uint32_t ScriptObject::frameCounter() { return scriptObjectTables().frameCounter; }
void ScriptObject::resetFrameCounter() { scriptObjectTables().frameCounter = 0; }

void ScriptObject::releaseRecentWrappers() {
    std::vector<ScriptObject*> list;
    list.swap(scriptObjectTables().recent);
    for (ScriptObject* object : list) object->recentIndex_ = ScriptObject::kNotRecent;
    for (ScriptObject* object : list) object->release();
}

void ScriptObject::detachAll(JSGlobalContextRef context) {
    auto& bound = scriptObjectTables().bound;
    std::vector<ScriptObject*> batch;
    for (;;) {
        batch.clear();
        for (ScriptObject* object : bound)
            if (object->context_ == context) batch.push_back(object);
        if (batch.empty()) return;
        // A detach may delete objects that release others; each is looked up again first.
        for (ScriptObject* object : batch)
            if (bound.count(object)) object->detach();
    }
}

size_t ScriptObject::recentWrapperCount() { return scriptObjectTables().recent.size(); }
size_t ScriptObject::boundObjectCount() { return scriptObjectTables().bound.size(); }

TrackedScriptObject::TrackedScriptObject(const ScriptTypeTag& tag) : ScriptObject(tag, 1) {
    auto& tables = scriptObjectTables();
    next_ = tables.trackedHead;
    if (next_) next_->prev_ = this;
    tables.trackedHead = this;
}

TrackedScriptObject::~TrackedScriptObject() {
    auto& tables = scriptObjectTables();
    if (prev_) prev_->next_ = next_;
    else tables.trackedHead = next_;
    if (next_) next_->prev_ = prev_;
}

void TrackedScriptObject::releaseAllScriptValues(JSGlobalContextRef context) {
    for (TrackedScriptObject* object = scriptObjectTables().trackedHead; object; object = object->next_) {
        if (!context || object->context() == context) object->releaseScriptValue();
    }
}

CoreObject::CoreObject(JSContextRef ctx, JSObjectRef object) : CoreObject(ctx, object, kTypeTag) {}

CoreObject::CoreObject(JSContextRef ctx, JSObjectRef object, const ScriptTypeTag& tag) : TrackedScriptObject(tag) {
    wrapper_ = object;
    context_ = JSContextGetGlobalContext(ctx);
    scriptObjectTables().holders[object] = this;
    JSValueProtect(ctx, object);
}

CoreObject::~CoreObject() { releaseScriptValue(); }

void CoreObject::releaseScriptValue() {
    if (!wrapper_) return;
    auto& holders = scriptObjectTables().holders;
    auto it = holders.find(wrapper_);
    if (it != holders.end() && it->second == this) holders.erase(it);
    if (protectCount() > 0) JSValueUnprotect(context_, wrapper_);
    wrapper_ = nullptr;
    context_ = nullptr;
}

CoreFunction::CoreFunction(JSContextRef ctx, JSObjectRef function) : CoreObject(ctx, function, kTypeTag) {}

ScriptValue CoreFunction::call(uint32_t wantedKind, ScriptObject* thisObject, std::span<const ScriptValue> args) {
    if (!wrapper_) return {};
    NativeRef<ScriptObject> guard = NativeRef<ScriptObject>::adopt(this);
    addPlainRef();
    JSContextRef ctx = context_;
    JSObjectRef function = wrapper_;
    JSObjectRef self = nullptr;
    if (thisObject) {
        JSValueRef value = jsc::wrapNativeObject(ctx, thisObject);
        if (JSValueIsObject(ctx, value)) self = JSValueToObject(ctx, value, nullptr);
    }
    return invokeScriptFunction(ctx, function, self, wantedKind, args);
}

namespace jsc {

void finalizeWrapper(JSObjectRef object) {
    // A wrapper the collector had already given up on, but not yet finalised, when its object was
    // detached may keep the object's address: the engine then refuses to clear it. Only an object
    // still bound to this very wrapper is detached.
    ScriptObject* native = ScriptObject::boundFromPrivate(JSObjectGetPrivate(object));
    if (native && native->wrapper() == object) native->detach();
}

void createWrapper(JSContextRef ctx, JSClassRef cls, ScriptObject* object) {
    if (!object || object->wrapper() || !cls) return;
    JSObjectRef scriptObject = JSObjectMake(ctx, cls, object);
    ScriptObjectInternals::bind(ctx, object, scriptObject);
}

void createWrapperOnPlainPrototype(JSContextRef ctx, JSClassRef cls, ScriptObject* object) {
    if (!object || object->wrapper() || !cls) return;
    JSObjectRef scriptObject = JSObjectMake(ctx, cls, object);
    // New objects of the class get its own prototype, whose prototype is the plain one.
    JSValueRef own = JSObjectGetPrototype(ctx, scriptObject);
    if (JSValueIsObject(ctx, own)) {
        JSValueRef plain = JSObjectGetPrototype(ctx, JSValueToObject(ctx, own, nullptr));
        if (JSValueIsObject(ctx, plain)) JSObjectSetPrototype(ctx, scriptObject, plain);
    }
    ScriptObjectInternals::bind(ctx, object, scriptObject);
}

void bindNativeObject(JSContextRef ctx, ScriptObject* object, JSObjectRef scriptObject) {
    if (!object || !scriptObject) return;
    ScriptObjectInternals::bind(ctx, object, scriptObject);
}

JSValueRef wrapNativeObject(JSContextRef ctx, ScriptObject* object) { return ScriptObjectInternals::wrap(ctx, object); }

ScriptObject* wrappedObject(JSContextRef ctx, JSValueRef value) { return scriptObjectPrivate(ctx, value); }

NativeRef<ScriptObject> toNativeObject(JSContextRef ctx, JSValueRef value) {
    if (!value || !JSValueIsObject(ctx, value)) return {};
    JSObjectRef object = JSValueToObject(ctx, value, nullptr);
    if (!object) return {};
    // As scriptObjectPrivate, checked once: a plain object (the common listener) has no private
    // data, so only a wrapper is told apart from the global object.
    if (auto* native = static_cast<ScriptObject*>(JSObjectGetPrivate(object));
        native && object != JSContextGetGlobalObject(ctx)) {
        native->addPlainRef();
        return NativeRef<ScriptObject>::adopt(native);
    }
    auto& holders = scriptObjectTables().holders;
    auto it = holders.find(object);
    if (it != holders.end()) {
        it->second->addPlainRef();
        return NativeRef<ScriptObject>::adopt(it->second);
    }
    if (JSObjectIsFunction(ctx, object)) return NativeRef<ScriptObject>::adopt(new CoreFunction(ctx, object));
    return NativeRef<ScriptObject>::adopt(new CoreObject(ctx, object));
}

NativeRef<CoreFunction> toNativeFunction(JSContextRef ctx, JSValueRef value) {
    if (!isFunction(ctx, value)) return {};
    return toNativeObjectOf<CoreFunction>(ctx, value);
}

}  // namespace jsc
}  // namespace larch
