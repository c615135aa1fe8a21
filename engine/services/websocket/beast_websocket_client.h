// The Beast client behind WebSocketClient: made and started on the system's queue.
#pragma once

#include "engine/services/websocket/websocket_client.h"
#include "engine/services/websocket/websocket_system.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>

#include <memory>

namespace larch {

// Resolves, connects (TLS with peer and host-name checks for wss), shakes hands and reads until
// the connection ends. Held by its own pending work only. Non-empty protocols (names joined by
// ",") are offered in the handshake, and the server must choose one of them.
std::shared_ptr<WebSocketClient> startBeastWebSocketClient(boost::asio::io_context& io,
                                                           boost::asio::ssl::context& tls,
                                                           const WebSocketUrl& url, const std::string& protocols,
                                                           std::shared_ptr<WebSocketImpl> bridge,
                                                           const WebSocketSettings& settings);

}  // namespace larch
