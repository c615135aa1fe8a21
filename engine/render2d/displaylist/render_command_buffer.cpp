// Writers of the render command stream and its growth by half up to a fixed size.
#include "engine/render2d/displaylist/render_command_buffer.h"

#include "engine/core/logger.h"

#include <algorithm>
#include <bit>

namespace larch {

// Packs render commands into one array of 32-bit words, each command an id followed by its
// operands, with word 0 kept for the count. The public writers go through write, which refuses
// when the stream is full, copies the words and then grows the buffer. Some operands are known
// only later, so the positions of the last bitmap draw, the open upload pair and the index mode
// operand are remembered and patched in place. Position 0 means there is none, which works because
// word 0 is not a command. The lengths given here must match what the writers emit, or a walk over
// the stream would take an operand for an id.
int32_t renderCommandWords(int32_t id) {
    // The ids have gaps, such as 3 and 13; such a value is still valid for the enum's fixed
    // underlying type and reaches the default.
    switch (static_cast<RenderCmd>(id)) {
    case RenderCmd::kScissorOff:
    case RenderCmd::kStencilOn:
    case RenderCmd::kStencilOff: return 1;
    case RenderCmd::kBlendMode:
    case RenderCmd::kPushStencil:
    case RenderCmd::kPopStencil:
    case RenderCmd::kIndexMode: return 2;
    case RenderCmd::kClear:
    case RenderCmd::kUploadVertices:
    case RenderCmd::kDrawTarget:
    case RenderCmd::kDrawText:
    case RenderCmd::kDrawGraphics:
    case RenderCmd::kUploadIndices: return 3;
    case RenderCmd::kDrawBitmap:
    case RenderCmd::kBindTarget:
    case RenderCmd::kResizeTarget:
    case RenderCmd::kClearBuffers:
    case RenderCmd::kDrawTargetFiltered:
    case RenderCmd::kDrawTextFiltered:
    case RenderCmd::kDrawGraphicsFiltered: return 4;
    case RenderCmd::kScissor:
    case RenderCmd::kDrawBitmapFiltered: return 5;
    default: return 0;
    }
}

// The limit stays kLimitMargin words below the capacity, here 1990 of 2000.
RenderCommandBuffer::RenderCommandBuffer()
    : words_(static_cast<size_t>(kInitialCapacity), 0), limit_(kInitialCapacity - kLimitMargin) {}

// Keeps the float's bit pattern rather than its value, so 1.0f is stored as 0x3F800000 and must be
// read back the same way.
int32_t RenderCommandBuffer::bits(float value) { return std::bit_cast<int32_t>(value); }

// The old words and the grown capacity stay; the remembered positions must go, as they would
// otherwise patch words of the new stream.
void RenderCommandBuffer::reset() {
    lastDraw_ = 0;
    pendingUpload_ = 0;
    indexModeOperand_ = 0;
    writePosition_ = 1;
}

// The count includes word 0 itself. The span points into the buffer, so a later write can change
// its words or, by growing, leave it dangling.
std::span<const int32_t> RenderCommandBuffer::finish() {
    words_[0] = writePosition_;
    return words();
}

void RenderCommandBuffer::grow(int32_t needed) {
    const int32_t old = capacity();
    // At the largest size the limit stays put, and this is what lets full() become true.
    if (old >= kMaxCapacity) return;
    const auto half = static_cast<int32_t>(std::min<int64_t>(int64_t{old} * 3 / 2, kMaxCapacity));
    // Growth runs 2000, 3000, 4500 and so on, or straight to needed when that is larger.
    const int32_t grown = std::max(half, std::min(needed, kMaxCapacity));
    LARCH_LOGD("resize cmd buffer: %d -> %d", old, grown);
    words_.resize(static_cast<size_t>(grown), 0);
    limit_ = grown - kLimitMargin;
}

bool RenderCommandBuffer::write(std::initializer_list<int32_t> command) {
    if (full()) return false;
    // Copying before growing works because the start is at or below the limit, which leaves at
    // least 10 words, and the longest write, the upload pair, takes 6.
    std::copy(command.begin(), command.end(), words_.begin() + writePosition_);
    writePosition_ += static_cast<int32_t>(command.size());
    if (limit_ < writePosition_) grow(writePosition_ + kLimitMargin);
    return true;
}

bool RenderCommandBuffer::writeClear() { return write({static_cast<int32_t>(RenderCmd::kClear), 1, 1}); }

bool RenderCommandBuffer::writeDrawBitmap(int32_t bitmapDataId, int32_t sourceKind, int32_t triangles) {
    // The last draw is 4 words long, so this holds only if nothing was written after it. Two draws
    // of 2 triangles from the same bitmap become one of 4; as no word is added, this works even on
    // a full stream.
    if (lastDraw_ != 0 && lastDraw_ + 4 == writePosition_ && words_[static_cast<size_t>(lastDraw_) + 1] == bitmapDataId) {
        words_[static_cast<size_t>(lastDraw_) + 2] += triangles;
        return true;
    }
    // Taken before write moves the position, and kept as the last draw only if the write succeeds.
    const int32_t at = writePosition_;
    if (!write({static_cast<int32_t>(RenderCmd::kDrawBitmap), bitmapDataId, triangles, sourceKind})) return false;
    lastDraw_ = at;
    return true;
}

bool RenderCommandBuffer::writeBlendMode(int32_t mode) { return write({static_cast<int32_t>(RenderCmd::kBlendMode), mode}); }

bool RenderCommandBuffer::writeBindTarget(int32_t id, float width, float height) {
    return write({static_cast<int32_t>(RenderCmd::kBindTarget), id, bits(width), bits(height)});
}

bool RenderCommandBuffer::writeResizeTarget(int32_t id, float width, float height) {
    return write({static_cast<int32_t>(RenderCmd::kResizeTarget), id, bits(width), bits(height)});
}

bool RenderCommandBuffer::writeScissor(float x, float y, float width, float height) {
    return write({static_cast<int32_t>(RenderCmd::kScissor), bits(x), bits(y), bits(width), bits(height)});
}

bool RenderCommandBuffer::writeScissorOff() { return write({static_cast<int32_t>(RenderCmd::kScissorOff)}); }
bool RenderCommandBuffer::writeStencilOn() { return write({static_cast<int32_t>(RenderCmd::kStencilOn)}); }
bool RenderCommandBuffer::writeStencilOff() { return write({static_cast<int32_t>(RenderCmd::kStencilOff)}); }

bool RenderCommandBuffer::writePushStencil(int32_t level) {
    return write({static_cast<int32_t>(RenderCmd::kPushStencil), level});
}

bool RenderCommandBuffer::writePopStencil(int32_t level) {
    return write({static_cast<int32_t>(RenderCmd::kPopStencil), level});
}

bool RenderCommandBuffer::writeClearBuffers(int32_t color, int32_t depth, int32_t stencil) {
    return write({static_cast<int32_t>(RenderCmd::kClearBuffers), color, depth, stencil});
}

bool RenderCommandBuffer::writeUploadPair(int32_t firstFloat, int32_t firstIndex) {
    // Checked before closing, so that a refused call leaves the open pair's ends alone.
    if (full()) return false;
    closeUploadPair(firstFloat, firstIndex);
    const int32_t at = writePosition_;
    write({static_cast<int32_t>(RenderCmd::kUploadVertices), firstFloat, 0, static_cast<int32_t>(RenderCmd::kUploadIndices),
           firstIndex, 0});
    // In a new frame the pair starts at word 3, so the vertex end is word 5 and the index end,
    // three further on, word 8.
    pendingUpload_ = at + 2;
    return true;
}

// The ends are exclusive and become the next pair's firsts. The pair stays remembered, so a second
// call overwrites the ends.
void RenderCommandBuffer::closeUploadPair(int32_t endFloat, int32_t endIndex) {
    if (pendingUpload_ == 0) return;
    words_[static_cast<size_t>(pendingUpload_)] = endFloat;
    words_[static_cast<size_t>(pendingUpload_) + 3] = endIndex;
}

bool RenderCommandBuffer::writeDrawTarget(int32_t targetId) {
    return write({static_cast<int32_t>(RenderCmd::kDrawTarget), targetId, 2});
}

// Does not set lastDraw_, so filtered draws are not merged, and a plain draw after one starts a
// new command.
bool RenderCommandBuffer::writeDrawBitmapFiltered(int32_t bitmapDataId, int32_t triangles, int32_t filterId) {
    return write({static_cast<int32_t>(RenderCmd::kDrawBitmapFiltered), bitmapDataId, triangles, filterId, 0});
}

bool RenderCommandBuffer::writeDrawTargetFiltered(int32_t targetId, int32_t filterId) {
    return write({static_cast<int32_t>(RenderCmd::kDrawTargetFiltered), targetId, 2, filterId});
}

bool RenderCommandBuffer::writeDrawText(int32_t nodeId) { return write({static_cast<int32_t>(RenderCmd::kDrawText), nodeId, 2}); }

bool RenderCommandBuffer::writeDrawGraphics(int32_t ownerId) {
    return write({static_cast<int32_t>(RenderCmd::kDrawGraphics), ownerId, 2});
}

bool RenderCommandBuffer::writeDrawTextFiltered(int32_t nodeId, int32_t filterId) {
    return write({static_cast<int32_t>(RenderCmd::kDrawTextFiltered), nodeId, 2, filterId});
}

bool RenderCommandBuffer::writeDrawGraphicsFiltered(int32_t ownerId, int32_t filterId) {
    return write({static_cast<int32_t>(RenderCmd::kDrawGraphicsFiltered), ownerId, 2, filterId});
}

bool RenderCommandBuffer::writeIndexMode() {
    const int32_t at = writePosition_;
    if (!write({static_cast<int32_t>(RenderCmd::kIndexMode), 0})) return false;
    indexModeOperand_ = at + 1;
    return true;
}

// Patches the operand written as 0 by writeIndexMode; repeated calls change nothing, and without
// that command the call does nothing.
void RenderCommandBuffer::setIndexMode() {
    if (indexModeOperand_ != 0) words_[static_cast<size_t>(indexModeOperand_)] = 1;
}

}  // namespace larch
