// The fuzz targets' bodies, one per parser of outside input. Each takes one input and answers
// whether the parser accepted it; a broken property or a memory fault ends the process. The
// *_fuzz.cpp files wrap them as libFuzzer entries (LARCH_FUZZ_ENTRY); the replay test calls them
// directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace larch::fuzz {

// First byte: decoder path and options; the rest: the picture.
bool fuzzImageDecode(const uint8_t* data, size_t size);
// The text of an Image source: payload, base64, picture header.
bool fuzzDataUrl(const uint8_t* data, size_t size);
// First byte: bit 0 deciphers the rest with the fuzz key first; the rest: a ZIP package.
bool fuzzZipPackage(const uint8_t* data, size_t size);
// A script file-system path.
bool fuzzFsPath(const uint8_t* data, size_t size);
// First byte: the charset name; the rest: a text file's bytes.
bool fuzzTextDecoding(const uint8_t* data, size_t size);
// A URL, or a base URL and a reference separated by a line break.
bool fuzzUrl(const uint8_t* data, size_t size);
// Base64 text.
bool fuzzBase64(const uint8_t* data, size_t size);
// Bytes taken as UTF-8 and as UTF-16.
bool fuzzTextUtils(const uint8_t* data, size_t size);
// Request header JSON text.
bool fuzzRequestHeaders(const uint8_t* data, size_t size);
// The text of a game package's "game.json".
bool fuzzGameJson(const uint8_t* data, size_t size);
// GL batch command words (little-endian), replayed on a selected WebGL context.
bool fuzzGLBatch(const uint8_t* data, size_t size);
// Little-endian 32-bit words of a display-list update stream, word 1 its total.
bool fuzzUpdateStream(const uint8_t* data, size_t size);
// Little-endian 32-bit words of a display-list render command stream, word 0 its count.
bool fuzzRenderCommands(const uint8_t* data, size_t size);
// Little-endian 32-bit words of a display-list update stream applied to a fixed scene, which is
// then drawn by the traversal and executed.
bool fuzzSceneRender(const uint8_t* data, size_t size);
// An entry page: parsed, its scripts walked (inline ones write, query and move nodes), its
// external scripts answered; first byte even: the document starts before the parse.
bool fuzzHtmlPage(const uint8_t* data, size_t size);
// A web page read as the text-only web view's title, blocks and links.
bool fuzzWebPageText(const uint8_t* data, size_t size);
// A picture from a server: header, size caps, decoding.
bool fuzzRemoteImage(const uint8_t* data, size_t size);
// An account-server reply body. First byte even: the rest is the gzip body; odd: the rest is the
// text inside it, gzipped first. Decoded with kFuzzAccountKeys, then read by every reply model.
bool fuzzAccountReply(const uint8_t* data, size_t size);
// An account-server form reply's text, parsed and read by every reply model.
bool fuzzAccountFormReply(const uint8_t* data, size_t size);
// A props-mall server reply body, mapped into every record the SDK makes of replies.
bool fuzzMallReplies(const uint8_t* data, size_t size);
// The voucher server's captcha text: prefix dropped, Base64 decoded leniently, picture capped.
bool fuzzCaptchaImage(const uint8_t* data, size_t size);
// An address handed back to the app, through the account SDK's URL-return router.
bool fuzzUrlReturn(const uint8_t* data, size_t size);
// The app shell's outside input. First byte even: a configuration reply body; odd: the second
// byte picks a game event and the rest is its message.
bool fuzzAppMessages(const uint8_t* data, size_t size);
// A server's WebSocket bytes. First byte: the message cap (low four bits) and the size of the
// chunks they arrive in (high four bits, 0 all at once); the rest: the frames.
bool fuzzWebSocketFrames(const uint8_t* data, size_t size);

// The key the ZIP target deciphers with; its seeds are enciphered with it.
inline constexpr std::string_view kFuzzArchiveKey = "larch-fuzz-key";

// The key table the account reply target decodes with; its seeds are scrambled with it.
inline constexpr std::string_view kFuzzAccountKeys = "mi46uXhlrEpIsxzZkKaDb1TOtWdcCGyN3QF5#VwYv7LfBRA%qo2J8njeSH09PMUg";

}  // namespace larch::fuzz

// The libFuzzer entry of a fuzz program: the target's body, its answer not needed. Only the fuzz
// programs (LARCH_FUZZ_MAIN) have one; the replay test links every body into one program.
#ifdef LARCH_FUZZ_MAIN
#define LARCH_FUZZ_ENTRY(body)                                                \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
        larch::fuzz::body(data, size);                                        \
        return 0;                                                             \
    }
#else
#define LARCH_FUZZ_ENTRY(body)
#endif
