// WebSocket frames: the client's masked frames and the reader of the server's.
#include "engine/services/websocket/websocket_frames.h"

#include "engine/core/text_utils.h"

#include <algorithm>

namespace larch {
namespace {

// Builds the masked frames a client sends and cuts the server's byte stream into events. On the
// reading side read loops: readHeader parses and checks one header, the payload is gathered in
// control_ or message_, and endFrame turns a finished frame into an event or lets the loop go on.
// All progress is kept in members, so a frame may be spread over many calls. A set fault_ or
// closed_ ends the loop for good. The sending functions keep no state.
bool isControl(WebSocketOpcode opcode) { return (static_cast<uint8_t>(opcode) & 0x8) != 0; }

// Must pass before the opcode is treated as a WebSocketOpcode: 3 to 7 and 0xB to 0xF have no
// enumerator.
bool isKnown(uint8_t opcode) { return opcode <= 0x2 || (opcode >= 0x8 && opcode <= 0xA); }

// The codes a peer may put in a close frame: those defined for use, and the ranges for libraries
// and applications.
bool isSendableCloseCode(int code) {
    // 1005 falls outside on purpose: closeEvent reports it for a frame without a code, so a peer
    // may not send it itself.
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
}

}  // namespace

std::string clientFrameHeader(WebSocketOpcode opcode, uint64_t length, std::array<uint8_t, 4> mask) {
    std::string header;
    header.push_back(static_cast<char>(0x80 | static_cast<uint8_t>(opcode)));
    // Three length forms: 125 fits in the second byte (0xFD with the mask bit), 300 becomes 0xFE
    // 0x01 0x2C, and 70000 becomes 0xFF with eight length bytes.
    if (length < 126) {
        header.push_back(static_cast<char>(0x80 | length));
    } else if (length <= 0xFFFF) {
        header.push_back(static_cast<char>(0x80 | 126));
        for (int shift = 8; shift >= 0; shift -= 8) header.push_back(static_cast<char>((length >> shift) & 0xFF));
    } else {
        header.push_back(static_cast<char>(0x80 | 127));
        for (int shift = 56; shift >= 0; shift -= 8) header.push_back(static_cast<char>((length >> shift) & 0xFF));
    }
    header.append(reinterpret_cast<const char*>(mask.data()), mask.size());
    return header;
}

void maskPayload(std::span<char> payload, std::array<uint8_t, 4> mask) {
    // The key index starts at 0 on each call, so a payload masked in pieces must be split at
    // multiples of four bytes.
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(payload[i] ^ mask[i & 3]);
}

std::string closePayload(std::optional<uint16_t> code, std::string_view reason) {
    if (!code) return {};
    std::string payload;
    // High byte first, as closeEvent reads it: 1000 is 0x03E8 and goes out as 0x03 0xE8.
    payload.push_back(static_cast<char>(*code >> 8));
    payload.push_back(static_cast<char>(*code & 0xFF));
    payload.append(reason.substr(0, kMaxCloseReason));
    return payload;
}

void WebSocketFrameReader::failWith(const char* why) {
    // The first reason stays; a later one does not replace it.
    if (fault_.empty()) fault_ = why;
}

bool WebSocketFrameReader::readHeader(std::span<const uint8_t> input, size_t& used) {
    // False without a fault means that more bytes are needed. Nothing counts as used, so the
    // caller must offer the same bytes again with more behind them.
    if (input.size() < 2) return false;
    const uint8_t first = input[0];
    const uint8_t second = input[1];
    size_t headerBytes = 2;
    uint64_t length = second & 0x7F;
    if (length == 126) {
        headerBytes = 4;
    } else if (length == 127) {
        headerBytes = 10;
    }
    if (input.size() < headerBytes) return false;
    if (headerBytes > 2) {
        length = 0;
        // Big-endian: the bytes 0x01 0x2C give (1 << 8) | 0x2C = 300.
        for (size_t i = 2; i < headerBytes; ++i) length = (length << 8) | input[i];
        // The shortest form only, and no length with its top bit set.
        if ((headerBytes == 4 && length < 126) || (headerBytes == 10 && (length <= 0xFFFF || (length >> 63) != 0))) {
            failWith("a frame length not in its shortest form");
            return false;
        }
    }
    used = headerBytes;
    const uint8_t opcode = first & 0x0F;
    frameFinal_ = (first & 0x80) != 0;
    // Only an extension could give these bits a meaning, and refuseUpgradeAnswer turns down an
    // answer that names one.
    if ((first & 0x70) != 0) {
        failWith("a frame with reserved bits set");
    } else if ((second & 0x80) != 0) {
        failWith("a masked frame from the server");
    } else if (!isKnown(opcode)) {
        failWith("a frame of an unknown kind");
    } else if (isControl(static_cast<WebSocketOpcode>(opcode)) && (!frameFinal_ || length > kMaxControlPayload)) {
        failWith("a control frame fragmented or too long");
    } else if (opcode == 0 && !inMessage_) {
        failWith("a continuation frame without a message");
    } else if ((opcode == 1 || opcode == 2) && inMessage_) {
        failWith("a new message inside a fragmented one");
    } else if (!isControl(static_cast<WebSocketOpcode>(opcode)) &&
               length > maxMessageBytes_ - (opcode == 0 ? message_.size() : 0)) {
        // A continuation is measured against the room left: with a cap of 100 and 60 bytes held, a
        // length of 41 fails. Earlier fragments passed the same test, so the subtraction cannot
        // wrap, while adding a huge length to the size could.
        failWith("message too big");
    }
    // The frame and message state below changes only for a header that passed every check.
    if (!fault_.empty()) return false;
    frameOpcode_ = static_cast<WebSocketOpcode>(opcode);
    frameRemaining_ = length;
    inFrame_ = true;
    control_.clear();
    // A continuation or control frame leaves message_ and messageIsText_ alone, so a ping between
    // two fragments does not disturb the message.
    if (opcode == 1 || opcode == 2) {
        inMessage_ = true;
        messageIsText_ = opcode == 1;
        message_.clear();
    }
    return true;
}

std::optional<WebSocketEvent> WebSocketFrameReader::read(std::span<const uint8_t> input, size_t& used) {
    used = 0;
    // One call may take several frames but returns at the first event, so the caller must call
    // again with the rest. For a fragment, a ping and the last fragment in one input, the first
    // call gives the ping and the second the message.
    while (fault_.empty() && !closed_) {
        if (!inFrame_) {
            size_t headerBytes = 0;
            if (!readHeader(input.subspan(used), headerBytes)) return std::nullopt;
            used += headerBytes;
        }
        const size_t available = input.size() - used;
        // The minimum is taken in 64 bits so that a long frame length is not cut short first; the
        // result fits size_t because it is at most available.
        const auto take = static_cast<size_t>(std::min<uint64_t>(frameRemaining_, available));
        const auto* bytes = reinterpret_cast<const char*>(input.data() + used);
        (isControl(frameOpcode_) ? control_ : message_).append(bytes, take);
        used += take;
        frameRemaining_ -= take;
        // The input ran out inside the payload. inFrame_ stays true, so the next call goes on with
        // payload bytes instead of parsing a header. An empty payload passes straight through to
        // endFrame.
        if (frameRemaining_ > 0) return std::nullopt;
        inFrame_ = false;
        if (std::optional<WebSocketEvent> event = endFrame()) return event;
    }
    return std::nullopt;
}

std::optional<WebSocketEvent> WebSocketFrameReader::endFrame() {
    WebSocketEvent event;
    switch (frameOpcode_) {
    case WebSocketOpcode::kPing:
    case WebSocketOpcode::kPong:
        event.kind = frameOpcode_ == WebSocketOpcode::kPing ? WebSocketEvent::Kind::kPing : WebSocketEvent::Kind::kPong;
        event.data = std::move(control_);
        return event;
    case WebSocketOpcode::kClose:
        return closeEvent();
    default:
        if (!frameFinal_) return std::nullopt;
        inMessage_ = false;
        // Checked on the whole message, since a character's bytes may be split between fragments.
        if (messageIsText_ && !isWellFormedUtf8(message_)) {
            failWith("a text message that is not UTF-8");
            return std::nullopt;
        }
        event.kind = messageIsText_ ? WebSocketEvent::Kind::kText : WebSocketEvent::Kind::kBinary;
        event.data = std::move(message_);
        message_.clear();
        return event;
    }
}

std::optional<WebSocketEvent> WebSocketFrameReader::closeEvent() {
    WebSocketEvent event;
    event.kind = WebSocketEvent::Kind::kClose;
    event.closeCode = 1005;
    // A code takes two bytes, so one byte is malformed, while an empty body is valid and keeps
    // 1005.
    if (control_.size() == 1) {
        failWith("a close frame of one byte");
        return std::nullopt;
    }
    if (control_.size() >= 2) {
        // The casts keep a byte such as 0xE8 from turning negative where char is signed, which
        // would spoil the code.
        event.closeCode = (static_cast<uint8_t>(control_[0]) << 8) | static_cast<uint8_t>(control_[1]);
        event.data = control_.substr(2);
        if (!isSendableCloseCode(event.closeCode) || !isWellFormedUtf8(event.data)) {
            failWith("a close frame with a bad code or reason");
            return std::nullopt;
        }
    }
    closed_ = true;
    return event;
}

}  // namespace larch
