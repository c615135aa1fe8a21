// Calls into the script callbacks object of an indexedDB call.
#include "engine/services/storage/bindings/indexed_db_script_listener.h"

#include "engine/core/script/predefined_names.h"

namespace larch {

// Turns the outcomes of IndexedDB requests into calls on the script's callbacks object. Opened
// databases, texts and counts all arrive at the same success callback, told apart only by their
// arguments. The two events that hand over a database get its script object through databaseValue,
// which keeps the native object in database_ between calls.
const ScriptTypeTag IndexedDBScriptObject::kTypeTag{"IndexedDBDatabase", &ScriptObject::kTypeTag};

ScriptValue IndexedDBScriptListener::databaseValue(const std::shared_ptr<IndexedDBDatabase>& database) {
    ScriptObject* callbacks = callbacks_.get();
    // Wrapping needs the callbacks' context; without one the database argument is a null raw
    // value, and the callers still go on to invoke.
    if (!callbacks || !callbacks->context()) return ScriptValue::fromRaw(nullptr);
    // Events reporting the same database in a row wrap one native object; a different database
    // replaces it.
    if (!database_ || database_->shared() != database) {
        NativeRef<IndexedDBScriptObject> made = makeScriptObject<IndexedDBScriptObject>(database);
        database_.reset(made.get());
    }
    return ScriptValue::fromRaw(jsc::wrapNativeObject(callbacks->context(), database_.get()));
}

// onUpgradeNeeded(database, oldVersion, newVersion).
void IndexedDBScriptListener::onUpgradeNeeded(const std::shared_ptr<IndexedDBDatabase>& database,
                                              uint32_t oldVersion, uint32_t newVersion) {
    const ScriptValue args[] = {databaseValue(database), ScriptValue::fromNumber(oldVersion),
                                ScriptValue::fromNumber(newVersion)};
    ScriptObject::invoke(callbacks_.get(), kValueUndefined, "onUpgradeNeeded", args);
}

// onSuccess(database, version).
void IndexedDBScriptListener::onOpened(const std::shared_ptr<IndexedDBDatabase>& database, uint32_t version) {
    const ScriptValue args[] = {databaseValue(database), ScriptValue::fromNumber(version)};
    ScriptObject::invokeAtom(callbacks_.get(), kValueUndefined, jsc::kNameOnSuccess, args);
}

void IndexedDBScriptListener::onSuccessText(std::string_view text) {
    ScriptObject::invokeAtomWithString(callbacks_.get(), jsc::kNameOnSuccess, text);
}

void IndexedDBScriptListener::onSuccessCount(double count) {
    const ScriptValue args[] = {ScriptValue::fromNumber(count)};
    ScriptObject::invokeAtom(callbacks_.get(), kValueUndefined, jsc::kNameOnSuccess, args);
}

void IndexedDBScriptListener::onError(std::string_view name) {
    const ScriptValue args[] = {ScriptValue::fromBool(false),
                                ScriptValue::fromString(name.data(), static_cast<uint32_t>(name.size()))};
    // An empty name is left out instead of passed as an empty string: "AbortError" gives (false,
    // "AbortError"), "" gives (false).
    ScriptObject::invokeAtom(callbacks_.get(), kValueUndefined, jsc::kNameOnError,
                             std::span<const ScriptValue>(args, name.empty() ? 1 : 2));
}

}  // namespace larch
