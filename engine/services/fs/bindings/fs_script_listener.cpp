// Calls into the script listener of an `fs` call.
#include "engine/services/fs/bindings/fs_script_listener.h"

#include "engine/core/script/predefined_names.h"
#include "engine/core/script/script_convert.h"
#include "engine/core/script/script_engine.h"

namespace larch {

// Each result of an `fs` call becomes one call of a function on the held script listener. The
// success variants all lead to onSuccess and differ only in the arguments they build, while both
// error forms lead to onError, with a number or a text. These two names go through predefined
// atoms; onAbort, onHeader and onProgress are looked up by text. Bytes need the listener's context
// to build an array buffer first, and fall back to onError when that fails.
void FsScriptListener::onSuccess() { ScriptObject::invokeAtom(listener_.get(), kValueUndefined, jsc::kNameOnSuccess); }

void FsScriptListener::onSuccessString(std::string_view text) {
    ScriptObject::invokeAtomWithString(listener_.get(), jsc::kNameOnSuccess, text);
}

// The script function gets one argument, made from a null string pointer, where the plain
// onSuccess() passes none.
void FsScriptListener::onSuccessNull() {
    const ScriptValue args[] = {ScriptValue::fromString(nullptr)};
    ScriptObject::invokeAtom(listener_.get(), kValueUndefined, jsc::kNameOnSuccess, args);
}

void FsScriptListener::onSuccessBytes(std::span<const uint8_t> bytes) {
    ScriptObject* listener = listener_.get();
    // The context is read from the listener below, so a missing listener or wrapper has to end the
    // call here.
    if (!listener || !listener->wrapper()) return;
    JSValueRef exception = nullptr;
    JSObjectRef buffer = jsc::makeTypedArrayCopy(listener->context(), kJSTypedArrayTypeArrayBuffer, bytes, &exception);
    // The array-buffer budget cannot hold the bytes: the call fails.
    if (!buffer || exception) {
        onErrorString(kFsOutOfMemoryText);
        return;
    }
    const ScriptValue args[] = {ScriptValue::fromRaw(buffer)};
    ScriptObject::invokeAtom(listener, kValueUndefined, jsc::kNameOnSuccess, args);
}

void FsScriptListener::onSuccessStat(std::string_view json, bool isList) {
    // An empty view may carry a null data pointer, which is how onSuccessNull builds its argument,
    // so "" stands in for it here.
    const ScriptValue args[] = {ScriptValue::fromString(json.data() ? json.data() : "", static_cast<uint32_t>(json.size())),
                                ScriptValue::fromBool(isList)};
    ScriptObject::invokeAtom(listener_.get(), kValueUndefined, jsc::kNameOnSuccess, args);
}

void FsScriptListener::onError(int code) {
    const ScriptValue args[] = {ScriptValue::fromNumber(code)};
    ScriptObject::invokeAtom(listener_.get(), kValueUndefined, jsc::kNameOnError, args);
}

void FsScriptListener::onErrorString(std::string_view message) {
    ScriptObject::invokeAtomWithString(listener_.get(), jsc::kNameOnError, message);
}

void FsScriptListener::onSuccessStrings(std::string_view first, std::string_view second) {
    ScriptObject::invokeAtomWithStrings(listener_.get(), jsc::kNameOnSuccess, first, second);
}

void FsScriptListener::onAbort() { ScriptObject::invoke(listener_.get(), kValueUndefined, "onAbort"); }

void FsScriptListener::onHeader(std::string_view headersJson, int64_t code) {
    ScriptObject::invokeWithStringInt(listener_.get(), "onHeader", headersJson, code);
}

void FsScriptListener::onProgress(int64_t done, int64_t total) {
    ScriptObject::invokeWithInts(listener_.get(), "onProgress", done, total);
}

// Without a listener, wrapper or engine there is no cap to ask for, and the base class's limit
// applies.
size_t FsScriptListener::maxReadBytes() const {
    ScriptObject* listener = listener_.get();
    ScriptEngine* engine = listener && listener->wrapper() ? ScriptEngine::fromContext(listener->context()) : nullptr;
    return engine ? engine->arrayBuffers().cap() : FsCallbacks::maxReadBytes();
}

}  // namespace larch
