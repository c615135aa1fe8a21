// Calls into the delegate object of a script WebSocket.
#include "engine/core/script/predefined_names.h"
#include "engine/core/script/script_convert.h"
#include "engine/services/websocket/bindings/websocket_script_object.h"

namespace larch {

const ScriptTypeTag WebSocketScriptObject::kTypeTag{"WebSocket", &ScriptObject::kTypeTag};

// Each event holds the socket's object until the delegate has returned. The socket's handlers
// touch nothing of the socket after the delegate call, so the last hold may go here.

// onOpen(protocol): the protocol the server chose, "" when none.
void WebSocketScriptDelegate::onOpen(std::string_view protocol) {
    const ObjectRef<WebSocketScriptObject> keep(owner_);
    const ScriptValue args[] = {ScriptValue::fromString(protocol.data(), static_cast<uint32_t>(protocol.size()))};
    ScriptObject::invokeAtom(delegate_.get(), kValueUndefined, jsc::kNameOnOpen, args);
}

void WebSocketScriptDelegate::onMessage(std::string_view text) {
    const ObjectRef<WebSocketScriptObject> keep(owner_);
    ScriptObject::invokeAtomWithString(delegate_.get(), jsc::kNameOnMsg, text);
}

void WebSocketScriptDelegate::onBinaryMessage(std::span<const uint8_t> bytes) {
    const ObjectRef<WebSocketScriptObject> keep(owner_);
    ScriptObject* delegate = delegate_.get();
    if (!delegate || !delegate->context()) return;
    JSValueRef exception = nullptr;
    JSObjectRef buffer = jsc::makeTypedArrayCopy(delegate->context(), kJSTypedArrayTypeArrayBuffer, bytes, &exception);
    // A message the array-buffer budget cannot hold is lost, and the page hears of it.
    if (!buffer || exception) {
        ScriptObject::invokeAtomWithString(delegate, jsc::kNameOnError, "out of memory");
        return;
    }
    const ScriptValue args[] = {ScriptValue::fromRaw(buffer)};
    ScriptObject::invokeAtom(delegate, kValueUndefined, jsc::kNameOnMsg, args);
}

void WebSocketScriptDelegate::onError(std::string_view description) {
    const ObjectRef<WebSocketScriptObject> keep(owner_);
    ScriptObject::invokeAtomWithString(delegate_.get(), jsc::kNameOnError, description);
}

// onClose(code, reason, wasClean), as a browser's close event carries them.
void WebSocketScriptDelegate::onClose(int code, std::string_view reason, bool clean) {
    const ObjectRef<WebSocketScriptObject> keep(owner_);
    const ScriptValue args[] = {ScriptValue::fromNumber(code),
                                ScriptValue::fromString(reason.data(), static_cast<uint32_t>(reason.size())),
                                ScriptValue::fromBool(clean)};
    ScriptObject::invokeAtom(delegate_.get(), kValueUndefined, jsc::kNameOnClose, args);
}

}  // namespace larch
