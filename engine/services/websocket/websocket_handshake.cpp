// The WebSocket opening handshake: key, accept value, request and the answer's checks.
#include "engine/services/websocket/websocket_handshake.h"

#include "engine/core/base64.h"
#include "engine/services/websocket/websocket_client.h"
#include "platform/foundation/secure_random.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace larch {
namespace {

namespace http = boost::beast::http;

// Makes the key, sends it in the upgrade request and judges the server's answer against it. The
// caller must keep the key and the protocol list from upgradeRequest and pass the same ones to
// refuseUpgradeAnswer, which computes the accept value anew and compares. Mind the empty string:
// from makeWebSocketKey and webSocketAccept it means failure, from refuseUpgradeAnswer success.
constexpr std::string_view kAcceptGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// Beast's header values are Boost's string views.
std::string_view headerValue(const http::response_header<>& answer, http::field name) {
    // The view points into the answer and must not outlive it. A missing field reads as empty.
    const auto value = answer[name];
    return {value.data(), value.size()};
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool sameLetters(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    // tolower is undefined for negative values, hence the casts.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Whether a comma-separated header value holds the name, ignoring case when asked.
bool listHolds(std::string_view list, std::string_view name, bool ignoreCase) {
    while (!list.empty()) {
        // Without a comma find gives npos, which min turns into the list's length, so the last
        // item is handled like the others. "keep-alive, Upgrade" yields "keep-alive", then
        // "Upgrade" once trimmed.
        const size_t comma = std::min(list.find(','), list.size());
        const std::string_view item = trimmed(list.substr(0, comma));
        if (!item.empty() && (ignoreCase ? sameLetters(item, name) : item == name)) return true;
        list.remove_prefix(std::min(comma + 1, list.size()));
    }
    return false;
}

}  // namespace

std::string makeWebSocketKey() {
    std::array<uint8_t, 16> bytes{};
    if (!platform::secureRandomBytes(bytes)) return {};
    return Base64::encode(bytes);
}

std::string webSocketAccept(std::string_view key) {
    std::string text(key);
    text += kAcceptGuid;
    std::array<uint8_t, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // The buffer has room for the largest digest; SHA-1 fills 20 bytes, and only the length
    // reported is encoded.
    if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha1(), nullptr) != 1) return {};
    return Base64::encode(std::span<const uint8_t>(digest.data(), length));
}

http::request<http::empty_body> upgradeRequest(const WebSocketUrl& url, std::string_view key,
                                               std::string_view protocols) {
    http::request<http::empty_body> request{http::verb::get, url.target, 11};
    request.set(http::field::host, url.hostHeader);
    request.set(http::field::upgrade, "websocket");
    request.set(http::field::connection, "Upgrade");
    request.set(http::field::sec_websocket_key, std::string(key));
    request.set(http::field::sec_websocket_version, "13");
    // With nothing offered the field is left out altogether, and the answer may then name no
    // protocol.
    if (!protocols.empty()) request.set(http::field::sec_websocket_protocol, std::string(protocols));
    return request;
}

std::string refuseUpgradeAnswer(const http::response_header<>& answer, std::string_view key,
                                std::string_view protocols) {
    if (answer.result() != http::status::switching_protocols) {
        return "the server refused the upgrade with status " + std::to_string(answer.result_int());
    }
    // Both fields are searched as lists, since Connection may carry other names beside the
    // upgrade.
    if (!listHolds(headerValue(answer, http::field::upgrade), "websocket", true) ||
        !listHolds(headerValue(answer, http::field::connection), "upgrade", true)) {
        return "the server's answer is no WebSocket upgrade";
    }
    const std::string expected = webSocketAccept(key);
    // The empty test matters: without it a failed digest would equal a missing accept field and
    // let the answer pass. The comparison keeps case, because case carries data in base64.
    if (expected.empty() || trimmed(headerValue(answer, http::field::sec_websocket_accept)) != expected) {
        return "the server's answer does not accept this key";
    }
    if (!trimmed(headerValue(answer, http::field::sec_websocket_extensions)).empty()) {
        return "the server chose an extension not offered";
    }
    const std::string_view chosen = headerValue(answer, http::field::sec_websocket_protocol);
    if (protocols.empty()) return chosen.empty() ? std::string() : "the server chose a protocol not offered";
    if (chosen.empty()) return "the server chose no protocol";
    // The choice must equal one offered name, case included: for the offer "chat,superchat",
    // "chat" passes while "Chat" or "chat,superchat" does not.
    if (!listHolds(protocols, chosen, false)) return "the server chose a protocol not offered";
    return {};
}

}  // namespace larch
