// gzip over zlib's stream interface; the output grows in fixed chunks under the caller's cap.
#include "platform/foundation/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>

namespace platform {
namespace {

// Compresses to gzip and inflates gzip or zlib data, giving back either the bytes or a message
// with a zlib code. Both directions loop alike: hand zlib more input once it has used up the last
// piece, offer an empty output chunk, and append what was produced, until Z_STREAM_END. After a
// successful init, each return must first end the stream, or zlib's internal state leaks. Only
// decompression caps its output.
constexpr int kGzipWindowBits = 15 + 16;  // 32 KiB window, gzip wrapper
constexpr int kGzipAutoWindowBits = 15 + 32;  // 32 KiB window, gzip or zlib wrapper detected
constexpr std::size_t kGzipChunk = 64 * 1024;

GzipResult gzipFailure(std::string why, int code) {
    GzipResult result;
    result.error = std::move(why);
    result.zlibCode = code;
    return result;
}

// zlib leaves msg null when it has no detail to give, so the code is put in the text as well.
std::string gzipZlibFailure(const char* step, int code, const z_stream& stream) {
    std::string why = std::string(step) + " failed (" + std::to_string(code) + ")";
    if (stream.msg) why += std::string(": ") + stream.msg;
    return why;
}

// zlib counts in uInt; larger inputs are fed in pieces.
uInt gzipFeedSize(std::size_t remaining) {
    // The clamp keeps the cast from wrapping: with a 32-bit uInt, 4 GiB remaining would otherwise
    // become 0.
    return static_cast<uInt>(std::min<std::size_t>(remaining, std::numeric_limits<uInt>::max()));
}

}  // namespace

GzipResult gzipCompress(std::span<const std::uint8_t> bytes) {
    z_stream stream{};
    int code = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY);
    if (code != Z_OK) return gzipFailure(gzipZlibFailure("deflateInit2", code, stream), code);
    GzipResult result;
    std::size_t fed = 0;
    std::array<Bytef, kGzipChunk> chunk;
    do {
        if (stream.avail_in == 0 && fed < bytes.size()) {
            // zlib declares next_in non-const by default, but deflate does not write to its input.
            stream.next_in = const_cast<Bytef*>(bytes.data() + fed);
            stream.avail_in = gzipFeedSize(bytes.size() - fed);
            fed += stream.avail_in;
        }
        stream.next_out = chunk.data();
        stream.avail_out = static_cast<uInt>(chunk.size());
        // Z_FINISH starts once the last piece is handed over and is repeated until Z_STREAM_END.
        // Empty input gets it on the first round and yields a complete gzip stream with no
        // content.
        code = deflate(&stream, fed == bytes.size() ? Z_FINISH : Z_NO_FLUSH);
        // Z_BUF_ERROR only means that this call could make no progress; the stream stays usable.
        if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR) {
            // The message is built before deflateEnd, while the stream still holds its details.
            GzipResult failed = gzipFailure(gzipZlibFailure("deflate", code, stream), code);
            deflateEnd(&stream);
            return failed;
        }
        result.bytes.insert(result.bytes.end(), chunk.data(), chunk.data() + (chunk.size() - stream.avail_out));
    } while (code != Z_STREAM_END);
    deflateEnd(&stream);
    result.ok = true;
    return result;
}

GzipResult gzipDecompress(std::span<const std::uint8_t> bytes, std::size_t maxBytes) {
    // Empty input is a success with no bytes, although it holds no gzip header.
    if (bytes.empty()) return GzipResult{true, {}, {}, Z_OK};
    z_stream stream{};
    int code = inflateInit2(&stream, kGzipAutoWindowBits);
    if (code != Z_OK) return gzipFailure(gzipZlibFailure("inflateInit2", code, stream), code);
    GzipResult result;
    std::size_t fed = 0;
    std::array<Bytef, kGzipChunk> chunk;
    for (;;) {
        if (stream.avail_in == 0) {
            if (fed == bytes.size()) {
                inflateEnd(&stream);
                return gzipFailure("compressed data ends before its stream does", Z_BUF_ERROR);
            }
            stream.next_in = const_cast<Bytef*>(bytes.data() + fed);
            stream.avail_in = gzipFeedSize(bytes.size() - fed);
            fed += stream.avail_in;
        }
        stream.next_out = chunk.data();
        stream.avail_out = static_cast<uInt>(chunk.size());
        code = inflate(&stream, Z_NO_FLUSH);
        if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR) {
            GzipResult failed = gzipFailure(gzipZlibFailure("inflate", code, stream), code);
            inflateEnd(&stream);
            return failed;
        }
        const std::size_t produced = chunk.size() - stream.avail_out;
        // Checked before appending, so the result stays within maxBytes and the subtraction cannot
        // wrap. With a limit of 100000, a first full chunk of 65536 leaves 34464, and a second
        // full one is refused.
        if (produced > maxBytes - result.bytes.size()) {
            inflateEnd(&stream);
            // Z_OK here says that zlib itself did not fail, so callers must judge by ok and not by
            // zlibCode.
            return gzipFailure("inflated data passes the limit of " + std::to_string(maxBytes) + " bytes", Z_OK);
        }
        result.bytes.insert(result.bytes.end(), chunk.data(), chunk.data() + produced);
        if (code == Z_STREAM_END) break;
    }
    inflateEnd(&stream);
    result.ok = true;
    return result;
}

}  // namespace platform
