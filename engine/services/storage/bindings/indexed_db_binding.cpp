// The `indexedDB` functions and the database object's methods: each a table row that converts its
// arguments in script order and forwards to the IndexedDB model.
#include "engine/services/storage/bindings/indexed_db_binding.h"

#include "engine/core/native_context.h"
#include "engine/core/options.h"
#include "engine/core/platform_files.h"
#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/script_args.h"
#include "engine/core/script/script_registrations.h"
#include "engine/services/fs/file_system.h"
#include "engine/services/storage/bindings/indexed_db_script_listener.h"
#include "engine/services/storage/bindings/indexed_db_script_object.h"
#include "engine/services/storage/indexed_db.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace larch {

// The keyPath of db_createObjectStore's options: the property when options is an object and it is
// a string, else "id"; and its key generator, when autoIncrement is true.
struct StoreKeyPathOption {
    std::string keyPath = "id";
    IndexedDBDatabase::KeyGenerator generator = IndexedDBDatabase::KeyGenerator::none;
};

// The key path a cursor walks in: the argument when it is a string, else empty (the store's key).
struct CursorKeyPath {
    std::string keyPath;
};

namespace jsc {
namespace {

// A string, number or boolean as such; any other value is none.
DbValue toDbValue(JSContextRef ctx, JSValueRef value) {
    switch (JSValueGetType(ctx, value)) {
        case kJSTypeString: return toStdString(ctx, value);
        case kJSTypeNumber: return ScriptNumbers::toDouble(ctx, value);
        case kJSTypeBoolean: return ScriptNumbers::toBoolean(ctx, value);
        default: return std::monostate{};
    }
}

// The own enumerable property names of an object in the engine's order (Object.keys); none when
// they cannot be read.
JSObjectRef ownKeysOf(JSContextRef ctx, JSObjectRef object) {
    JSValueRef objectClass = getScriptPropertyByName(ctx, JSContextGetGlobalObject(ctx), "Object");
    if (!objectClass || !isObject(ctx, objectClass)) return nullptr;
    JSValueRef keys = getScriptPropertyByName(ctx, JSValueToObject(ctx, objectClass, nullptr), "keys");
    if (!keys || !isFunction(ctx, keys)) return nullptr;
    const JSValueRef args[] = {object};
    JSValueRef exception = nullptr;
    JSValueRef names = callFunction(ctx, JSValueToObject(ctx, keys, nullptr), nullptr, 1, args, &exception);
    if (exception || !names || !isArray(ctx, names)) return nullptr;
    return JSValueToObject(ctx, names, nullptr);
}

}  // namespace

// The callbacks object of a call: its listener; none when the argument is not an object.
template <>
class Arg<IndexedDBListenerPtr> {
public:
    Arg(JSContextRef ctx, JSValueRef value) {
        if (NativeRef<ScriptObject> object = toNativeObject(ctx, value))
            listener_ = std::make_shared<IndexedDBScriptListener>(object.get());
    }
    IndexedDBListenerPtr get() const { return listener_; }

private:
    IndexedDBListenerPtr listener_;
};

// A key.
template <>
class Arg<DbValue> {
public:
    Arg(JSContextRef ctx, JSValueRef value) : value_(toDbValue(ctx, value)) {}
    const DbValue& get() const { return value_; }

private:
    DbValue value_;
};


// A stored value: its own enumerable properties in the engine's order; none for a value that is
// not an object.
template <>
class Arg<std::span<const DbProperty>> {
public:
    Arg(JSContextRef ctx, JSValueRef value) {
        if (!isObject(ctx, value)) return;
        JSObjectRef object = JSValueToObject(ctx, value, nullptr);
        JSObjectRef names = object ? ownKeysOf(ctx, object) : nullptr;
        if (!names) return;
        const double count = toDouble(ctx, getScriptPropertyByName(ctx, names, "length"));
        // An array from Object.keys holds at most 2^32 - 1 names.
        if (!(count > 0) || count > 4294967295.0) return;
        for (uint32_t i = 0; i < static_cast<uint32_t>(count); ++i) {
            const OwnedString name = toJSString(ctx, getPropertyAtIndex(ctx, names, i));
            JSValueRef exception = nullptr;
            JSValueRef property = JSObjectGetProperty(ctx, object, name.get(), &exception);
            // A getter that throws leaves its property out rather than failing the call.
            properties_.push_back({jsStringToStd(name.get()), exception ? DbValue{} : toDbValue(ctx, property)});
        }
    }
    std::span<const DbProperty> get() const { return properties_; }

private:
    std::vector<DbProperty> properties_;
};

template <>
class Arg<StoreKeyPathOption> {
public:
    Arg(JSContextRef ctx, JSValueRef value) {
        if (!isObject(ctx, value)) return;
        JSObjectRef options = JSValueToObject(ctx, value, nullptr);
        JSValueRef keyPath = options ? getScriptPropertyByName(ctx, options, "keyPath") : nullptr;
        const bool inLine = keyPath && JSValueIsString(ctx, keyPath);
        if (inLine) option_.keyPath = toStdString(ctx, keyPath);
        JSValueRef autoIncrement = options ? getScriptPropertyByName(ctx, options, "autoIncrement") : nullptr;
        if (autoIncrement && JSValueIsBoolean(ctx, autoIncrement) && JSValueToBoolean(ctx, autoIncrement)) {
            option_.generator = inLine ? IndexedDBDatabase::KeyGenerator::inLine
                                       : IndexedDBDatabase::KeyGenerator::outOfLine;
        }
    }
    const StoreKeyPathOption& get() const { return option_; }

private:
    StoreKeyPathOption option_;
};

template <>
class Arg<CursorKeyPath> {
public:
    Arg(JSContextRef ctx, JSValueRef value) {
        if (value && JSValueIsString(ctx, value)) order_.keyPath = toStdString(ctx, value);
    }
    const CursorKeyPath& get() const { return order_; }

private:
    CursorKeyPath order_;
};

}  // namespace jsc

namespace {

using jsc::ScriptNumbers;

// A database method: runs only when `this` is a database object, else answers undefined.
template <auto Operation>
struct DatabaseForward;

template <class R, class... P, R (IndexedDBDatabase::*Operation)(P...)>
struct DatabaseForward<Operation> {
    static JSValueRef call(JSContextRef ctx, JSObjectRef, JSObjectRef thisObject, size_t argc,
                           const JSValueRef argv[], JSValueRef* exception) {
        IndexedDBScriptObject* object = jsc::thisObjectAs<IndexedDBScriptObject>(ctx, thisObject);
        if (!object) return ScriptNumbers::undefined(ctx);
        const std::shared_ptr<IndexedDBDatabase> database = object->shared();
        JSValueRef thrown = nullptr;
        jsc::ArgList<P...> args(ctx, argc, argv, &thrown);
        if (thrown) return jsc::rethrow(ctx, thrown, exception);
        return jsc::answer<R>(ctx, [&]() -> R { return args.apply(*database, Operation); });
    }
};

template <class R, class... P, R (*Operation)(IndexedDBDatabase&, P...)>
struct DatabaseForward<Operation> {
    static JSValueRef call(JSContextRef ctx, JSObjectRef, JSObjectRef thisObject, size_t argc,
                           const JSValueRef argv[], JSValueRef* exception) {
        IndexedDBScriptObject* object = jsc::thisObjectAs<IndexedDBScriptObject>(ctx, thisObject);
        if (!object) return ScriptNumbers::undefined(ctx);
        const std::shared_ptr<IndexedDBDatabase> database = object->shared();
        JSValueRef thrown = nullptr;
        jsc::ArgList<P...> args(ctx, argc, argv, &thrown);
        if (thrown) return jsc::rethrow(ctx, thrown, exception);
        return jsc::answer<R>(ctx, [&]() -> R {
            return [&]<size_t... I>(std::index_sequence<I...>) -> R {
                return Operation(*database, args.template get<I>()...);
            }(std::index_sequence_for<P...>{});
        });
    }
};

void databaseCreateObjectStore(IndexedDBDatabase& database, std::string_view name, const StoreKeyPathOption& options) {
    database.createObjectStore(name, options.keyPath, options.generator);
}

void databaseOpenCursor(IndexedDBDatabase& database, std::string_view store, IndexedDBListenerPtr listener,
                        const CursorKeyPath& order) {
    database.storeOpenCursor(store, std::move(listener), order.keyPath);
}

// The folder whose "databases/" holds the game's databases: the option "indexedDbRoot" when the
// host gives one (a relative one below the file-system root), so that games sharing a root can
// keep their databases apart; else the file-system root.
std::string databasesRoot() {
    const char* option = Options::getString("indexedDbRoot");
    if (!option || !*option) return FileSystem::getRoot();
    std::string root = option;
    if (!IOSPlatform::isAbsolutePath(root)) root = FileSystem::getRoot() + root;
    if (root.back() != '/') root.push_back('/');
    return root;
}

// open and deleteDatabase work on the current context's connections; without a context nothing happens.
void indexedDBOpen(std::string_view name, uint32_t version, IndexedDBListenerPtr listener) {
    if (IndexedDB* databases = IndexedDB::of(NativeContext::current()))
        databases->open(databasesRoot(), name, version, std::move(listener));
}

void indexedDBDeleteDatabase(std::string_view name) {
    if (IndexedDB* databases = IndexedDB::of(NativeContext::current()))
        databases->deleteDatabase(databasesRoot(), name);
}

int32_t indexedDBCmp(std::string_view a, std::string_view b) { return IndexedDB::cmp(a, b); }

constexpr JSStaticFunction kDatabaseFunctions[] = {
    {"db_createObjectStore", DatabaseForward<&databaseCreateObjectStore>::call, 0},
    {"db_deleteObjectStore", DatabaseForward<&IndexedDBDatabase::deleteObjectStore>::call, 0},
    {"db_close", DatabaseForward<&IndexedDBDatabase::close>::call, 0},
    {"db_objectStoreNames", DatabaseForward<&IndexedDBDatabase::storeNames>::call, 0},
    {"trans_objectStore", DatabaseForward<&IndexedDBDatabase::transObjectStore>::call, 0},
    {"trans_begin", DatabaseForward<&IndexedDBDatabase::transBegin>::call, 0},
    {"trans_commit", DatabaseForward<&IndexedDBDatabase::transCommit>::call, 0},
    {"trans_rollback", DatabaseForward<&IndexedDBDatabase::transRollback>::call, 0},
    {"store_add", DatabaseForward<&IndexedDBDatabase::storeAdd>::call, 0},
    {"store_put", DatabaseForward<&IndexedDBDatabase::storePut>::call, 0},
    {"store_clear", DatabaseForward<&IndexedDBDatabase::storeClear>::call, 0},
    {"store_count", DatabaseForward<&IndexedDBDatabase::storeCount>::call, 0},
    {"store_get", DatabaseForward<&IndexedDBDatabase::storeGet>::call, 0},
    {"store_getKeyPath", DatabaseForward<&IndexedDBDatabase::storeGetKeyPath>::call, 0},
    {"store_keyGenerator", DatabaseForward<&IndexedDBDatabase::storeKeyGenerator>::call, 0},
    {"store_nextKey", DatabaseForward<&IndexedDBDatabase::storeNextKey>::call, 0},
    {"store_delete", DatabaseForward<&IndexedDBDatabase::storeDelete>::call, 0},
    {"store_createIndex", DatabaseForward<&IndexedDBDatabase::storeCreateIndex>::call, 0},
    {"store_deleteIndex", DatabaseForward<&IndexedDBDatabase::storeDeleteIndex>::call, 0},
    {"store_indexes", DatabaseForward<&IndexedDBDatabase::storeIndexes>::call, 0},
    {"store_openKeyCursor", DatabaseForward<&IndexedDBDatabase::storeOpenKeyCursor>::call, 0},
    {"store_openCursor", DatabaseForward<&databaseOpenCursor>::call, 0},
    {nullptr, nullptr, 0},
};

const jsc::FunctionRow kIndexedDBFunctions[] = {
    {"open", jsc::Forward<&indexedDBOpen>::call},
    {"deleteDatabase", jsc::Forward<&indexedDBDeleteDatabase>::call},
    {"cmp", jsc::Forward<&indexedDBCmp>::call},
};

}  // namespace

namespace jsc {

void registerIndexedDBClass(JSContextRef ctx, JSObjectRef target) {
    releaseDeferredScriptCallbacks();
    // A new global context may sit at the address of one that is gone.
    WrapperPrivate::forget();
    ScriptNumbers::detect(ctx);
    if (!IndexedDBScriptObject::scriptClass)
        IndexedDBScriptObject::scriptClass = makeClass({.name = "indexedDB", .functions = kDatabaseFunctions});
    registerClass(ctx, target, IndexedDBScriptObject::scriptClass, "indexedDB", nullptr, kIndexedDBFunctions);
}

}  // namespace jsc

void installIndexedDBBindings() { jsc::scriptRegistrations().indexedDBClass = &jsc::registerIndexedDBClass; }

}  // namespace larch
