// The opening handshake's key, accept value and request, and the answers that do not upgrade.
#include "engine/services/websocket/websocket_client.h"
#include "engine/services/websocket/websocket_handshake.h"

#include <gtest/gtest.h>

#include <string>

namespace larch {
namespace {

namespace http = boost::beast::http;

TEST(WebSocketHandshake, KeysAreFreshAndAcceptedAsTheProtocolSays) {
    // The example of the protocol's definition.
    EXPECT_EQ(webSocketAccept("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    const std::string key = makeWebSocketKey();
    // A key is 16 bytes in base64: six groups of four characters, the last one padded, make 24.
    EXPECT_EQ(key.size(), 24u);
    EXPECT_NE(makeWebSocketKey(), key);

    // Only the header and target fields are filled in, since the request is built from these and
    // needs no connection.
    WebSocketUrl url;
    url.hostHeader = "h.test:81";
    url.target = "/a?b";
    const auto request = upgradeRequest(url, key, "chat, json");
    EXPECT_EQ(request.method(), http::verb::get);
    EXPECT_EQ(std::string(request.target()), "/a?b");
    EXPECT_EQ(std::string(request[http::field::host]), "h.test:81");
    EXPECT_EQ(std::string(request[http::field::sec_websocket_key]), key);
    EXPECT_EQ(std::string(request[http::field::sec_websocket_version]), "13");
    EXPECT_EQ(std::string(request[http::field::sec_websocket_protocol]), "chat, json");
    // An empty offer must leave the header out altogether, not send it with an empty value.
    EXPECT_FALSE(upgradeRequest(url, key, "").count(http::field::sec_websocket_protocol));
}

TEST(WebSocketHandshake, OnlyAnUpgradeForThisKeyAndOfferIsTaken) {
    const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
    // Starts from an answer that would be taken and applies one change, so each refusal has a
    // single cause. The mixed case of "WebSocket" and the list in the connection header are part
    // of the good answer: both must be accepted.
    const auto answer = [&](auto&& change) {
        http::response_header<> header;
        header.result(http::status::switching_protocols);
        header.set(http::field::upgrade, "WebSocket");
        header.set(http::field::connection, "keep-alive, Upgrade");
        header.set(http::field::sec_websocket_accept, webSocketAccept(key));
        change(header);
        return header;
    };
    const auto same = [](http::response_header<>&) {};
    struct Case {
        const char* name;
        http::response_header<> header;
        const char* offered;
        std::string refusal;
    };
    // An empty refusal means the upgrade is taken. A server has to pick one protocol, so answering
    // "chat, json" is refused even though both names were offered. Choosing none is refused too
    // once something was offered.
    const Case cases[] = {
        {"upgrade", answer(same), "", ""},
        {"protocol chosen from the offer",
         answer([](auto& h) { h.set(http::field::sec_websocket_protocol, "json"); }), "chat, json", ""},
        {"refused", answer([](auto& h) { h.result(http::status::forbidden); }), "",
         "the server refused the upgrade with status 403"},
        {"no upgrade header", answer([](auto& h) { h.erase(http::field::upgrade); }), "",
         "the server's answer is no WebSocket upgrade"},
        {"connection not upgraded", answer([](auto& h) { h.set(http::field::connection, "close"); }), "",
         "the server's answer is no WebSocket upgrade"},
        {"accept of another key", answer([](auto& h) { h.set(http::field::sec_websocket_accept, webSocketAccept("b")); }),
         "", "the server's answer does not accept this key"},
        {"extension", answer([](auto& h) { h.set(http::field::sec_websocket_extensions, "permessage-deflate"); }), "",
         "the server chose an extension not offered"},
        {"protocol without an offer", answer([](auto& h) { h.set(http::field::sec_websocket_protocol, "chat"); }), "",
         "the server chose a protocol not offered"},
        {"protocol not offered", answer([](auto& h) { h.set(http::field::sec_websocket_protocol, "chat, json"); }),
         "chat, json", "the server chose a protocol not offered"},
        {"no protocol chosen", answer(same), "chat", "the server chose no protocol"},
    };
    // The expectation does not stop the loop, so one run reports each failing case by its name.
    for (const Case& c : cases) EXPECT_EQ(refuseUpgradeAnswer(c.header, key, c.offered), c.refusal) << c.name;
}

}  // namespace
}  // namespace larch
