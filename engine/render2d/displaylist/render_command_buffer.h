// The render command stream: the words the display-list traversal writes for one frame and the
// renderer executes afterwards, with the growable buffer and its writers.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace larch {

enum class RenderCmd : int32_t {
    kClear = 0,
    kDrawBitmap = 1,
    kBlendMode = 2,
    kBindTarget = 4,
    kResizeTarget = 5,
    kScissor = 6,
    kScissorOff = 7,
    kStencilOn = 8,
    kStencilOff = 9,
    kPushStencil = 10,
    kPopStencil = 11,
    kClearBuffers = 12,
    kUploadVertices = 14,
    kDrawTarget = 15,
    kDrawBitmapFiltered = 19,
    kDrawTargetFiltered = 20,
    kDrawText = 21,
    kDrawGraphics = 22,
    kDrawTextFiltered = 23,
    kDrawGraphicsFiltered = 24,
    kIndexMode = 25,
    kUploadIndices = 26,
};

// Words of a command including its id; 0 for an id without a command (the executor reports it
// and moves on by one word).
int32_t renderCommandWords(int32_t id);

class RenderCommandBuffer {
public:
    static constexpr int32_t kInitialCapacity = 2000;
    static constexpr int32_t kMaxCapacity = 800000;
    // No command is longer; a writer that starts at or below the limit always fits.
    static constexpr int32_t kLimitMargin = 10;

    RenderCommandBuffer();

    // Empties the stream for a new batch (word 0 is the count).
    void reset();
    // The stream to execute: word 0 set to the words in use, the span that long.
    std::span<const int32_t> finish();

    // At the largest size with the write position past the limit: the batch must be ended (and
    // executed) before anything more is written. Writers then write nothing and answer false.
    bool full() const { return writePosition_ > limit_; }

    bool writeClear();
    // Merges into the last draw when it ends here and names the same bitmap data.
    bool writeDrawBitmap(int32_t bitmapDataId, int32_t sourceKind, int32_t triangles);
    bool writeBlendMode(int32_t mode);
    bool writeBindTarget(int32_t id, float width, float height);
    bool writeResizeTarget(int32_t id, float width, float height);
    bool writeScissor(float x, float y, float width, float height);
    bool writeScissorOff();
    bool writeStencilOn();
    bool writeStencilOff();
    bool writePushStencil(int32_t level);
    bool writePopStencil(int32_t level);
    bool writeClearBuffers(int32_t color, int32_t depth, int32_t stencil);
    // Closes the open pair at these firsts and opens a new one (14 and 26).
    bool writeUploadPair(int32_t firstFloat, int32_t firstIndex);
    // Sets the end operands of the open pair.
    void closeUploadPair(int32_t endFloat, int32_t endIndex);
    bool writeDrawTarget(int32_t targetId);
    bool writeDrawBitmapFiltered(int32_t bitmapDataId, int32_t triangles, int32_t filterId);
    bool writeDrawTargetFiltered(int32_t targetId, int32_t filterId);
    bool writeDrawText(int32_t nodeId);
    bool writeDrawGraphics(int32_t ownerId);
    bool writeDrawTextFiltered(int32_t nodeId, int32_t filterId);
    bool writeDrawGraphicsFiltered(int32_t ownerId, int32_t filterId);
    bool writeIndexMode();
    // The frame draws a mesh: command 25's operand becomes 1.
    void setIndexMode();

    int32_t writePosition() const { return writePosition_; }
    int32_t capacity() const { return static_cast<int32_t>(words_.size()); }
    int32_t limit() const { return limit_; }
    std::span<const int32_t> words() const { return {words_.data(), static_cast<size_t>(writePosition_)}; }

private:
    bool write(std::initializer_list<int32_t> command);
    void grow(int32_t needed);
    static int32_t bits(float value);

    int32_t lastDraw_ = 0;
    int32_t pendingUpload_ = 0;
    int32_t indexModeOperand_ = 0;
    std::vector<int32_t> words_;
    int32_t writePosition_ = 1;
    int32_t limit_ = 0;
};

}  // namespace larch
