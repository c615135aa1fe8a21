// Fuzz target: a server's WebSocket bytes through the client's frame reader, at once and in chunks.
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include "engine/core/text_utils.h"
#include "engine/services/websocket/websocket_frames.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

namespace larch::fuzz {
namespace {

struct FramesRead {
    std::vector<WebSocketEvent> events;
    std::string fault;
};

// The reader over the bytes handed on `chunk` at a time (0: all at once), with the properties
// every event keeps.
FramesRead readFrames(std::span<const uint8_t> bytes, size_t chunk, size_t cap) {
    WebSocketFrameReader reader(cap);
    FramesRead read;
    std::vector<uint8_t> buffer;
    size_t given = 0;
    while (reader.fault().empty()) {
        const size_t more = chunk == 0 ? bytes.size() - given : std::min(chunk, bytes.size() - given);
        buffer.insert(buffer.end(), bytes.begin() + static_cast<std::ptrdiff_t>(given),
                      bytes.begin() + static_cast<std::ptrdiff_t>(given + more));
        given += more;
        for (;;) {
            size_t used = 0;
            std::optional<WebSocketEvent> event = reader.read(buffer, used);
            require(used <= buffer.size(), "the reader takes no more bytes than it is given");
            buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(used));
            if (!event) break;
            require(!read.events.empty() ? read.events.back().kind != WebSocketEvent::Kind::kClose : true,
                    "nothing follows a close");
            switch (event->kind) {
            case WebSocketEvent::Kind::kText:
                require(isWellFormedUtf8(event->data), "a text message is UTF-8");
                [[fallthrough]];
            case WebSocketEvent::Kind::kBinary:
                require(event->data.size() <= cap, "a message stays within the cap");
                break;
            case WebSocketEvent::Kind::kClose:
                require(event->data.size() <= kMaxCloseReason && isWellFormedUtf8(event->data), "a close reason is short UTF-8");
                require(event->closeCode >= 1000 && event->closeCode <= 4999, "a close code is in range");
                break;
            default:
                require(event->data.size() <= kMaxControlPayload, "a control payload is short");
            }
            read.events.push_back(std::move(*event));
        }
        // Payload bytes are taken as they come: only a header's first part waits for more.
        require(reader.closed() || !reader.fault().empty() || buffer.size() < 10, "no payload is left waiting");
        if (given == bytes.size()) break;
    }
    read.fault = reader.fault();
    return read;
}

bool sameEvents(const FramesRead& a, const FramesRead& b) {
    if (a.fault != b.fault || a.events.size() != b.events.size()) return false;
    for (size_t i = 0; i < a.events.size(); ++i) {
        if (a.events[i].kind != b.events[i].kind || a.events[i].data != b.events[i].data ||
            a.events[i].closeCode != b.events[i].closeCode)
            return false;
    }
    return true;
}

}  // namespace

bool fuzzWebSocketFrames(const uint8_t* data, size_t size) {
    if (size == 0) return false;
    // First byte: the cap (low four bits, 16 bytes to 512 KiB) and the chunk size (high four bits).
    const size_t cap = size_t{1} << (4 + (data[0] & 0x0F));
    const size_t chunk = data[0] >> 4;
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    const FramesRead whole = readFrames(bytes, 0, cap);
    if (chunk != 0) require(sameEvents(whole, readFrames(bytes, chunk, cap)), "chunks read as the whole does");
    return whole.fault.empty() && !whole.events.empty();
}

}  // namespace larch::fuzz

LARCH_FUZZ_ENTRY(fuzzWebSocketFrames)
