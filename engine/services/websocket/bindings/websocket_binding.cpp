// The WebSocket class's methods: each a table row that converts its arguments in script order and
// forwards to the socket of the wrapper's native object.
#include "engine/services/websocket/bindings/websocket_binding.h"

#include "engine/core/native_context.h"
#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/script_args.h"
#include "engine/core/script/script_binding.h"
#include "engine/core/script/script_registrations.h"
#include "engine/services/websocket/bindings/websocket_script_object.h"
#include "engine/services/websocket/websocket_system.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace larch {
namespace {

using jsc::ScriptNumbers;

// A method of the socket's object: runs only when `this` is a WebSocket, else answers undefined.
// The object is held for the call, as a conversion may run script that lets go of it.
template <auto Operation>
struct SocketForward;

template <class... P, void (*Operation)(WebSocketScriptObject&, P...)>
struct SocketForward<Operation> {
    static JSValueRef call(JSContextRef ctx, JSObjectRef, JSObjectRef thisObject, size_t argc,
                           const JSValueRef argv[], JSValueRef* exception) {
        const ObjectRef<WebSocketScriptObject> object(jsc::thisObjectAs<WebSocketScriptObject>(ctx, thisObject));
        if (!object) return ScriptNumbers::undefined(ctx);
        JSValueRef thrown = nullptr;
        jsc::ArgList<P...> args(ctx, argc, argv, &thrown);
        if (thrown) return jsc::rethrow(ctx, thrown, exception);
        [&]<size_t... I>(std::index_sequence<I...>) {
            Operation(*object.get(), args.template get<I>()...);
        }(std::index_sequence_for<P...>{});
        return ScriptNumbers::undefined(ctx);
    }
};

// open(url, protocols, delegate): connects on the current context's system; without a context no
// connection is made. A delegate that is not an object receives nothing.
void webSocketOpen(WebSocketScriptObject& object, std::string_view url, std::string_view protocols,
                   ScriptObject* delegate) {
    NativeContext* context = NativeContext::current();
    WebSocketSystem* system = context ? context->webSocketSystem.get() : nullptr;
    std::shared_ptr<WebSocketDelegate> events;
    if (delegate) events = std::make_shared<WebSocketScriptDelegate>(&object, delegate);
    object.socket().open(system, url, protocols, std::move(events));
}

// send(data): a string as a text frame, an ArrayBuffer or typed array as a binary frame of its
// bytes; any other value is ignored.
void webSocketSend(WebSocketScriptObject& object, JSValueRef data) {
    JSContextRef ctx = object.context();
    if (!ctx || !data) return;
    if (JSValueIsString(ctx, data)) {
        object.socket().sendText(jsc::toStdString(ctx, data));
        return;
    }
    const jsc::TypedBytes bytes = jsc::typedBytes(ctx, data);
    if (bytes.type == kJSTypedArrayTypeNone) return;
    object.socket().sendBinary({static_cast<const uint8_t*>(bytes.data), bytes.data ? bytes.byteLength : 0});
}

// close(code, reason): a number code goes into the close frame with the reason's text.
void webSocketClose(WebSocketScriptObject& object, JSValueRef code, JSValueRef reason) {
    JSContextRef ctx = object.context();
    if (!ctx || !code || !JSValueIsNumber(ctx, code)) return object.socket().close();
    const double number = JSValueToNumber(ctx, code, nullptr);
    // Out-of-range numbers, fractions and NaN are not codes a close frame may carry.
    if (!(number >= 0 && number <= 65535) || number != static_cast<int>(number)) return object.socket().close();
    const bool hasReason = reason && !JSValueIsUndefined(ctx, reason) && !JSValueIsNull(ctx, reason);
    object.socket().close(static_cast<int>(number), hasReason ? jsc::toStdString(ctx, reason) : std::string());
}

constexpr JSStaticFunction kWebSocketFunctions[] = {
    {"open", SocketForward<&webSocketOpen>::call, 0},
    {"send", SocketForward<&webSocketSend>::call, 0},
    {"close", SocketForward<&webSocketClose>::call, 0},
    {nullptr, nullptr, 0},
};

// new WebSocket(): the wrapper holds the object once the creation reference goes. Arguments (a
// URL) are accepted and not used; open connects.
JSObjectRef webSocketConstruct(JSContextRef ctx, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    return jsc::wrapNewObject(ctx, WebSocketScriptObject::scriptClass, makeScriptObject<WebSocketScriptObject>());
}

}  // namespace

namespace jsc {

void registerWebSocketClass(JSContextRef ctx, JSObjectRef target) {
    releaseDeferredScriptCallbacks();
    // A new global context may sit at the address of one that is gone.
    WrapperPrivate::forget();
    ScriptNumbers::detect(ctx);
    if (!WebSocketScriptObject::scriptClass)
        WebSocketScriptObject::scriptClass = makeClass({.name = "WebSocket", .functions = kWebSocketFunctions});
    registerClass(ctx, target, WebSocketScriptObject::scriptClass, "WebSocket", webSocketConstruct);
}

}  // namespace jsc

void installWebSocketBindings() { jsc::scriptRegistrations().webSocketClass = &jsc::registerWebSocketClass; }

}  // namespace larch
