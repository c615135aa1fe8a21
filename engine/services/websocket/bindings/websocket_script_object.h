// The native object behind a script WebSocket (script class "WebSocket") and the delegate that
// carries its events to the script object given to open.
#pragma once

#include "engine/core/script/script_callback_hold.h"
#include "engine/core/script/script_object.h"
#include "engine/services/websocket/websocket.h"

#include <JavaScriptCore/JavaScript.h>

namespace larch {

class WebSocketScriptObject final : public ScriptObject {
public:
    static const ScriptTypeTag kTypeTag;
    // Made once by the registration, kept for the process.
    static inline JSClassRef scriptClass = nullptr;

    WebSocketScriptObject() : ScriptObject(kTypeTag) {}

    void createWrapper(JSContextRef ctx) override { jsc::createWrapper(ctx, scriptClass, this); }
    WebSocket& socket() { return socket_; }

private:
    WebSocket socket_;
};

// Calls the delegate object's onOpen, onMsg, onError and onClose with `this` = the delegate. The
// socket's object is held for each call, so a script that drops it and collects garbage there
// does not take the socket away under the running event.
class WebSocketScriptDelegate final : public WebSocketDelegate {
public:
    // Main thread. `owner` is the object whose socket holds this delegate.
    WebSocketScriptDelegate(WebSocketScriptObject* owner, ScriptObject* delegate)
        : owner_(owner), delegate_(delegate) {}

    void onOpen(std::string_view protocol) override;
    void onMessage(std::string_view text) override;
    void onBinaryMessage(std::span<const uint8_t> bytes) override;
    void onError(std::string_view description) override;
    void onClose(int code, std::string_view reason, bool clean) override;

private:
    WebSocketScriptObject* const owner_;
    ScriptCallbackHold delegate_;
};

}  // namespace larch
