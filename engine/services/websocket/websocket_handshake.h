// The opening handshake of a client's WebSocket connection: the upgrade request and the checks the
// server's answer must pass before a frame is read.
#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/empty_body.hpp>

#include <string>
#include <string_view>

namespace larch {

struct WebSocketUrl;

// A fresh Sec-WebSocket-Key: 16 random bytes in base64; empty when the generator failed.
std::string makeWebSocketKey();
// The Sec-WebSocket-Accept a server answers the key with.
std::string webSocketAccept(std::string_view key);

// The GET that asks for the upgrade, offering the protocols (names joined by ",") when there are any.
boost::beast::http::request<boost::beast::http::empty_body> upgradeRequest(const WebSocketUrl& url,
                                                                         std::string_view key,
                                                                         std::string_view protocols);
// Empty when the answer upgrades the connection for this key and offer; otherwise why it does not.
// With protocols offered the server must choose one of them; without, none.
std::string refuseUpgradeAnswer(const boost::beast::http::response_header<>& answer, std::string_view key,
                                std::string_view protocols);

}  // namespace larch
