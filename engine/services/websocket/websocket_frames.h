// The frames of a client's WebSocket connection: what the client sends (masked), and a reader that
// turns the server's bytes into messages and control frames as they arrive. The server's bytes are
// untrusted: every length is checked against the caps before anything is kept.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace larch {

enum class WebSocketOpcode : uint8_t {
    kContinuation = 0x0,
    kText = 0x1,
    kBinary = 0x2,
    kClose = 0x8,
    kPing = 0x9,
    kPong = 0xA,
};

// The most a control frame carries, and so a close reason after its two code bytes.
inline constexpr size_t kMaxControlPayload = 125;
inline constexpr size_t kMaxCloseReason = kMaxControlPayload - 2;

// The header of a final frame as a client sends it: FIN, the opcode, the length and the mask key.
std::string clientFrameHeader(WebSocketOpcode opcode, uint64_t length, std::array<uint8_t, 4> mask);
// Masks (or unmasks) the payload in place with the key.
void maskPayload(std::span<char> payload, std::array<uint8_t, 4> mask);
// A close frame's body: empty without a code; with one its two bytes and the reason, cut to
// kMaxCloseReason bytes.
std::string closePayload(std::optional<uint16_t> code, std::string_view reason);

struct WebSocketEvent {
    enum class Kind { kText, kBinary, kPing, kPong, kClose };
    Kind kind = Kind::kText;
    // The message, the ping or pong payload, or the close reason.
    std::string data;
    // Of a close: its code, 1005 when the frame had none.
    int closeCode = 0;
};

// Reads a server's frames from bytes handed over as they arrive. Data frames may be split over
// fragments with control frames between them; a message is whole when its last fragment is.
// After a close frame or a fault nothing more is read.
class WebSocketFrameReader {
public:
    explicit WebSocketFrameReader(size_t maxMessageBytes) : maxMessageBytes_(maxMessageBytes) {}

    // Takes what it can from the front of input and says how much in used (the caller drops those
    // bytes); an event once one is whole. A header is taken only when all of it is there.
    std::optional<WebSocketEvent> read(std::span<const uint8_t> input, size_t& used);
    // Why the connection must fail, once it must; empty before.
    const std::string& fault() const { return fault_; }
    bool closed() const { return closed_; }

private:
    bool readHeader(std::span<const uint8_t> input, size_t& used);
    std::optional<WebSocketEvent> endFrame();
    std::optional<WebSocketEvent> closeEvent();
    void failWith(const char* why);

    const size_t maxMessageBytes_;
    std::string fault_;
    bool closed_ = false;
    // The frame being read: its opcode, FIN and the payload bytes still to come.
    bool inFrame_ = false;
    WebSocketOpcode frameOpcode_ = WebSocketOpcode::kContinuation;
    bool frameFinal_ = false;
    uint64_t frameRemaining_ = 0;
    std::string control_;
    // The message being put together from its fragments.
    bool inMessage_ = false;
    bool messageIsText_ = false;
    std::string message_;
};

}  // namespace larch
