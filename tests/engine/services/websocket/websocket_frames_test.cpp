// The client's frames and the reader of a server's: messages whole or in fragments with control
// frames between, read alike whether the bytes come at once or one by one; every fault a server's
// bytes can carry fails the reader, a declared length past the cap before its payload has come.
#include "engine/services/websocket/websocket_frames.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace larch {
namespace {

using Bytes = std::vector<uint8_t>;

// A frame as a server sends it: FIN (unless `final` is false), the opcode and the other bits of the
// first byte given, the payload unmasked, its length in the shortest form.
Bytes serverFrame(uint8_t opcode, const std::string& payload, bool final = true, uint8_t firstBits = 0) {
    // FIN, the extra bits and the opcode share the first byte: serverFrame(0x1, "hi") gives 81 02
    // 68 69, and firstBits 0x40 turns that first byte into C1, with a reserved bit set.
    Bytes frame{static_cast<uint8_t>((final ? 0x80 : 0) | firstBits | opcode)};
    const uint64_t size = payload.size();
    // The second byte holds a length up to 125 itself; 126 and 127 there are markers saying that
    // two or eight length bytes follow.
    if (size < 126) {
        frame.push_back(static_cast<uint8_t>(size));
    } else if (size <= 0xFFFF) {
        frame.push_back(126);
        // Length bytes go highest first: 300 becomes 126, 01, 2C. The shift is a signed int so
        // that the loop can end by stepping below zero.
        for (int shift = 8; shift >= 0; shift -= 8) frame.push_back(static_cast<uint8_t>(size >> shift));
    } else {
        frame.push_back(127);
        // A payload of 70000 bytes is 0x11170, so the marker 127 is followed by 00 00 00 00 00 01
        // 11 70.
        for (int shift = 56; shift >= 0; shift -= 8) frame.push_back(static_cast<uint8_t>(size >> shift));
    }
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

// Lays frames end to end as one stream with no marks between them, so the reader has to find each
// boundary from the headers alone.
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Turns an event into one line that can be compared and printed. Text of more than 20 bytes and
// all binary data show as their size, which keeps a 70000 byte message readable in a failure.
std::string show(const WebSocketEvent& event) {
    switch (event.kind) {
    case WebSocketEvent::Kind::kText:
        return "text " + (event.data.size() > 20 ? std::to_string(event.data.size()) : event.data);
    case WebSocketEvent::Kind::kBinary:
        return "binary " + std::to_string(event.data.size());
    case WebSocketEvent::Kind::kPing:
        return "ping " + event.data;
    case WebSocketEvent::Kind::kPong:
        return "pong " + event.data;
    case WebSocketEvent::Kind::kClose:
        return "close " + std::to_string(event.closeCode) + " " + event.data;
    }
    // A kind outside the five gives an empty line, which matches none of the expected ones.
    return {};
}

// The events read from the bytes handed over `chunk` bytes at a time (0: all at once), as a
// connection's reads hand them on, keeping what the reader did not take; then "fault ..." when
// the reader failed.
std::vector<std::string> readAll(const Bytes& bytes, size_t chunk, size_t cap = 1 << 20) {
    // The default cap of 1 MiB leaves room for the largest message of the cases, 70000 bytes; the
    // cap test passes 1024 instead.
    WebSocketFrameReader reader(cap);
    std::vector<std::string> seen;
    Bytes buffer;
    size_t given = 0;
    while (reader.fault().empty()) {
        // The last piece is cut to what is left: 10 bytes in chunks of 7 are handed over as 7 and
        // then 3.
        const size_t more = chunk == 0 ? bytes.size() - given : std::min(chunk, bytes.size() - given);
        buffer.insert(buffer.end(), bytes.begin() + static_cast<std::ptrdiff_t>(given),
                      bytes.begin() + static_cast<std::ptrdiff_t>(given + more));
        given += more;
        // One piece may complete several events, so the reader is asked again until it has none to
        // give. Only then are more bytes added.
        for (;;) {
            size_t used = 0;
            std::optional<WebSocketEvent> event = reader.read(buffer, used);
            EXPECT_LE(used, buffer.size());
            // The used bytes are dropped before the event is looked at, because a call may take
            // bytes, such as those of an unfinished fragment, without giving an event. The check
            // above keeps the erase inside the buffer.
            buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(used));
            if (!event) break;
            seen.push_back(show(*event));
        }
        if (given == bytes.size()) break;
    }
    // The fault goes last, so a case also shows which events were delivered before the reader
    // failed.
    if (!reader.fault().empty()) seen.push_back("fault " + reader.fault());
    return seen;
}

// One row of a table: the name for the failure trace, the server's stream, and the lines readAll
// must give for it.
struct ReadCase {
    const char* name;
    Bytes bytes;
    std::vector<std::string> events;
};

TEST(WebSocketFrameReader, ReadsMessagesAndControlFramesAtOnceOrByteByByte) {
    // Longer than 65535 bytes, so serverFrame writes its length in the 64-bit form.
    const std::string big(70000, 'x');
    const ReadCase cases[] = {
        {"text", serverFrame(0x1, "hi"), {"text hi"}},
        {"empty binary", serverFrame(0x2, ""), {"binary 0"}},
        {"fragments with a ping between",
         join({serverFrame(0x1, "hel", false), serverFrame(0x9, "p"), serverFrame(0x0, "l", false), serverFrame(0x0, "o")}),
         {"ping p", "text hello"}},
        {"16- and 64-bit lengths", join({serverFrame(0x2, std::string(300, 'y')), serverFrame(0x1, big)}),
         {"binary 300", "text 70000"}},
        {"pong then UTF-8 text", join({serverFrame(0xA, ""), serverFrame(0x1, "h\xC3\xA9 \xF0\x9D\x84\x9E")}),
         {"pong ", "text h\xC3\xA9 \xF0\x9D\x84\x9E"}},
        {"close with code and reason, nothing after it",
         join({serverFrame(0x8, std::string("\x03\xE8", 2) + "bye"), serverFrame(0x1, "late")}), {"close 1000 bye"}},
        {"close without a code", serverFrame(0x8, ""), {"close 1005 "}},
        {"close of an application code", serverFrame(0x8, std::string("\x0F\xA1", 2)), {"close 4001 "}},
    };
    // The same lines must come out whatever the chunk. Single bytes cut inside length fields,
    // close codes and UTF-8 characters; chunks of 7 let a piece hold the end of one frame and the
    // start of the next.
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readAll(c.bytes, 0), c.events);
        EXPECT_EQ(readAll(c.bytes, 1), c.events);
        EXPECT_EQ(readAll(c.bytes, 7), c.events);
    }
}

TEST(WebSocketFrameReader, FailsOnEveryFaultOfTheServersBytes) {
    // The masked frame and the two bad lengths are spelt out in bytes because serverFrame cannot
    // build them. The length 126, 0, 5 declares 5 bytes, which the second byte could have held
    // alone. The close codes are 0x03ED for 1005 and 0x03E7 for 999.
    const ReadCase cases[] = {
        {"masked", {0x81, 0x82, 1, 2, 3, 4, 'a', 'b'}, {"fault a masked frame from the server"}},
        {"reserved bit", serverFrame(0x1, "a", true, 0x40), {"fault a frame with reserved bits set"}},
        {"unknown opcode", serverFrame(0x3, "a"), {"fault a frame of an unknown kind"}},
        {"long ping", serverFrame(0x9, std::string(126, 'p')), {"fault a control frame fragmented or too long"}},
        {"fragmented close", serverFrame(0x8, "", false), {"fault a control frame fragmented or too long"}},
        {"continuation first", serverFrame(0x0, "a"), {"fault a continuation frame without a message"}},
        {"message inside a message", join({serverFrame(0x1, "a", false), serverFrame(0x2, "b")}),
         {"fault a new message inside a fragmented one"}},
        {"length not shortest", {0x81, 126, 0, 5, 'a', 'b', 'c', 'd', 'e'}, {"fault a frame length not in its shortest form"}},
        {"length with its top bit", {0x82, 127, 0x80, 0, 0, 0, 0, 1, 0, 0}, {"fault a frame length not in its shortest form"}},
        {"text not UTF-8", serverFrame(0x1, "\xC0\xAF"), {"fault a text message that is not UTF-8"}},
        {"text cut in a character across fragments", join({serverFrame(0x1, "\xE2\x82", false), serverFrame(0x0, "")}),
         {"fault a text message that is not UTF-8"}},
        {"close of one byte", serverFrame(0x8, "\x03"), {"fault a close frame of one byte"}},
        {"close code 1005", serverFrame(0x8, std::string("\x03\xED", 2)), {"fault a close frame with a bad code or reason"}},
        {"close code 999", serverFrame(0x8, std::string("\x03\xE7", 2)), {"fault a close frame with a bad code or reason"}},
        {"close reason not UTF-8", serverFrame(0x8, std::string("\x03\xE8\xFF", 3)),
         {"fault a close frame with a bad code or reason"}},
        {"ping before a fault is read", join({serverFrame(0x9, "p"), serverFrame(0x3, "")}),
         {"ping p", "fault a frame of an unknown kind"}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readAll(c.bytes, 0), c.events);
        EXPECT_EQ(readAll(c.bytes, 1), c.events);
    }
}

// A length past the cap fails the reader from the header alone: nothing waits for, or keeps, the
// payload it declares. Fragments count together.
TEST(WebSocketFrameReader, ALengthPastTheCapFailsAtItsHeader) {
    const Bytes huge{0x82, 127, 0, 0, 0x10, 0, 0, 0, 0, 0};  // 2^44 bytes declared, none sent
    EXPECT_EQ(readAll(huge, 0, 1024), (std::vector<std::string>{"fault message too big"}));
    // The cap itself is allowed: a message of exactly 1024 bytes is delivered.
    EXPECT_EQ(readAll(serverFrame(0x1, std::string(1024, 'a')), 0, 1024), (std::vector<std::string>{"text 1024"}));
    // Each fragment is below the cap of 1024, but together they declare 1200 bytes.
    const Bytes fragments = join({serverFrame(0x1, std::string(600, 'a'), false), serverFrame(0x0, std::string(600, 'a'))});
    EXPECT_EQ(readAll(fragments, 0, 1024), (std::vector<std::string>{"fault message too big"}));
    // Only the header of the second fragment is needed to refuse it.
    const Bytes cut(fragments.begin(), fragments.begin() + 4 + 600 + 4);
    // Each header takes 4 bytes: the opcode byte, the marker 126 and two length bytes. The stream
    // therefore stops after 608 bytes, with none of the second payload in it.
    EXPECT_EQ(readAll(cut, 1, 1024), (std::vector<std::string>{"fault message too big"}));
}

TEST(WebSocketClientFrames, AreMaskedWithTheirLengthInTheShortestForm) {
    const std::array<uint8_t, 4> mask{0x11, 0x22, 0x33, 0x44};
    struct Case {
        uint64_t length;
        std::string lengthBytes;
    };
    // A client sets the top bit of the second byte to say the payload is masked, so 125 is sent as
    // FD and the marker 126 as FE. Literals holding a zero byte need an explicit size, or the
    // string would end at that byte.
    for (const Case& c : {Case{0, "\x80"}, Case{125, "\xFD"}, Case{126, std::string("\xFE\x00\x7E", 3)},
                          Case{65535, "\xFE\xFF\xFF"}, Case{65536, std::string("\xFF\0\0\0\0\0\x01\0\0", 9)}}) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(clientFrameHeader(WebSocketOpcode::kBinary, c.length, mask),
                  "\x82" + c.lengthBytes + "\x11\x22\x33\x44");
    }
    std::string payload = "hello";
    maskPayload(payload, mask);
    // The mask repeats after four bytes, so the fifth letter meets 0x11 again.
    EXPECT_EQ(payload, std::string({'h' ^ 0x11, 'e' ^ 0x22, 'l' ^ 0x33, 'l' ^ 0x44, 'o' ^ 0x11}));
    // XOR undoes itself, so masking twice with the same bytes restores the payload.
    maskPayload(payload, mask);
    EXPECT_EQ(payload, "hello");

    // Without a code there is no place for a reason, and the payload stays empty.
    EXPECT_EQ(closePayload(std::nullopt, "ignored"), "");
    EXPECT_EQ(closePayload(1000, ""), std::string("\x03\xE8", 2));
    // A control frame carries at most 125 bytes. The code takes two of them, so a reason of 200
    // bytes is cut to 123.
    EXPECT_EQ(closePayload(4001, std::string(200, 'r')), std::string("\x0F\xA1", 2) + std::string(123, 'r'));
}

}  // namespace
}  // namespace larch
