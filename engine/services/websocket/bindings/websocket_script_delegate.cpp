// Calls into the delegate object of a script WebSocket.
#include "engine/core/script/predefined_names.h"
#include "engine/services/websocket/bindings/websocket_script_object.h"

#include <cstdlib>
#include <cstring>

namespace larch {

const ScriptTypeTag WebSocketScriptObject::kTypeTag{"WebSocket", &ScriptObject::kTypeTag};

namespace {

void freeWebSocketMessageBytes(void* bytes, void*) { std::free(bytes); }

}  // namespace

// Each event holds the socket's object until the delegate has returned. The socket's handlers
// touch nothing of the socket after the delegate call, so the last hold may go here.

void WebSocketScriptDelegate::onOpen() {
    const ObjectRef<WebSocketScriptObject> keep(owner_);
    ScriptObject::invokeAtom(delegate_.get(), kValueUndefined, jsc::kNameOnOpen);
}

void WebSocketScriptDelegate::onMessage(std::string_view text) {
    const ObjectRef<WebSocketScriptObject> keep(owner_);
    ScriptObject::invokeAtomWithString(delegate_.get(), jsc::kNameOnMsg, text);
}

void WebSocketScriptDelegate::onBinaryMessage(std::span<const uint8_t> bytes) {
    const ObjectRef<WebSocketScriptObject> keep(owner_);
    ScriptObject* delegate = delegate_.get();
    if (!delegate || !delegate->context()) return;
    // One copy, owned by the ArrayBuffer from here on; at least one byte so that an empty message
    // still has a block.
    void* copy = std::malloc(bytes.empty() ? 1 : bytes.size());
    if (!copy) return;
    if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    JSValueRef exception = nullptr;
    JSObjectRef buffer = JSObjectMakeArrayBufferWithBytesNoCopy(delegate->context(), copy, bytes.size(),
                                                                freeWebSocketMessageBytes, nullptr, &exception);
    // A failed buffer has already handed the block to its deallocator.
    if (!buffer || exception) return;
    const ScriptValue args[] = {ScriptValue::fromRaw(buffer)};
    ScriptObject::invokeAtom(delegate, kValueUndefined, jsc::kNameOnMsg, args);
}

void WebSocketScriptDelegate::onError(std::string_view description) {
    const ObjectRef<WebSocketScriptObject> keep(owner_);
    ScriptObject::invokeAtomWithString(delegate_.get(), jsc::kNameOnError, description);
}

void WebSocketScriptDelegate::onClose() {
    const ObjectRef<WebSocketScriptObject> keep(owner_);
    ScriptObject::invokeAtom(delegate_.get(), kValueUndefined, jsc::kNameOnClose);
}

}  // namespace larch
