// The context's web-socket system: created by the context's init and deleted by its stop, before
// the network. The engine core calls nothing else on it.
#pragma once

namespace larch {

class NativeContext;

class WebSocketSystem {
public:
    explicit WebSocketSystem(NativeContext* context) : context_(context) {}
    WebSocketSystem(const WebSocketSystem&) = delete;
    WebSocketSystem& operator=(const WebSocketSystem&) = delete;

    NativeContext* context() const { return context_; }

private:
    NativeContext* context_;
};

}  // namespace larch
