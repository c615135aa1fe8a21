// Fuzz target: the GL batch executor. The input's bytes are the command words, replayed on a
// fresh off-screen WebGL context selected through a batch with a few empty slots.
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include "engine/core/native_context.h"
#include "engine/gl/gl_context.h"
#include "engine/gl/image_cache.h"
#include "engine/gl/image_system.h"
#include "engine/gl/webgl/batch/gl_batch.h"
#include "engine/gl/webgl/batch/gl_batch_commands.h"
#include "engine/gl/webgl/webgl_context.h"

#include <cstring>
#include <memory>
#include <vector>

namespace larch::fuzz {
namespace {

constexpr int kBatchFuzzSlots = 8;
// Sizes that would make GL allocate the device's largest surfaces are folded into this many
// pixels, so that the runs stay within the fuzzer's memory limit; every other word is as given.
constexpr uint32_t kBatchFuzzSizeMask = 0x3F;

// The engine context (primary GL context, texture registry, image table) for the whole run.
NativeContext* batchFuzzEngine() {
    static std::unique_ptr<NativeContext> engine;
    if (!engine || NativeContext::current() != engine.get()) {
        engine.reset();
        engine = std::make_unique<NativeContext>();
        engine->mode = 1;
        engine->glContext = makeSystem<GLContext>();
        engine->imageCache = makeSystem<ImageCache>();
        engine->imageSystem = makeSystem<ImageSystem>();
    }
    return engine->glContext->eglContext() ? engine.get() : nullptr;
}

// Folds the size operands of the commands that allocate surfaces; true when every command of
// the stream has a known id and fits.
bool batchFuzzFoldSizes(std::span<uint32_t> words) {
    size_t cursor = 0;
    while (cursor < words.size()) {
        const std::span<uint32_t> rest = words.subspan(cursor);
        const glbatch::CommandShape shape = glbatch::commandShape(rest);
        if (shape.status != glbatch::ShapeStatus::kOk) return false;
        require(shape.words >= 1 && shape.words <= rest.size(), "a command fits in what is left");
        switch (rest[0]) {
            case 18: rest[6] &= kBatchFuzzSizeMask, rest[7] &= kBatchFuzzSizeMask; break;   // copyTexImage2D
            case 19: rest[7] &= kBatchFuzzSizeMask, rest[8] &= kBatchFuzzSizeMask; break;   // copyTexSubImage2D
            case 48: rest[3] &= kBatchFuzzSizeMask, rest[4] &= kBatchFuzzSizeMask; break;   // renderbufferStorage
            case 4004:
            case 4005: rest[1] &= kBatchFuzzSizeMask; break;  // canvas size
            default: break;
        }
        cursor += shape.words;
    }
    return true;
}

}  // namespace

bool fuzzGLBatch(const uint8_t* data, size_t size) {
    static const bool quiet = (silenceLog(), true);
    (void)quiet;
    NativeContext* engine = batchFuzzEngine();
    if (!engine) return false;
    std::vector<uint32_t> words(size / sizeof(uint32_t));
    if (!words.empty()) std::memcpy(words.data(), data, words.size() * sizeof(uint32_t));
    const bool wellFormed = batchFuzzFoldSizes(words);

    NativeRef<WebGLRenderingContext> gl = WebGLRenderingContextBase::create(false);
    gl->setCanvasWidth(16);
    gl->setCanvasHeight(16);
    NativeRef<GLBatch> batch = makeScriptObject<GLBatch>();
    const std::vector<NativeRef<BatchObject>> slots = batch->nativeCreateBatchObj(kBatchFuzzSlots);
    const int contextId = batch->getContextBatchId(gl.get(), true);
    require(contextId == 1 && slots.size() == kBatchFuzzSlots, "a new batch hands out its first ids");
    const uint32_t select[] = {glbatch::kSelectContext, static_cast<uint32_t>(contextId)};
    batch->flushCmd(select, 2);
    require(batch->currentContext() == gl->batchContext.get(), "4001 selects the entry");

    // Once as given, and once with a count past the end, which must read no further.
    batch->flushCmd(words, static_cast<int64_t>(words.size()));
    batch->flushCmd(words, static_cast<int64_t>(words.size()) + 64);

    require(batch->liveObjects() == kBatchFuzzSlots && batch->liveContexts() == 1, "the stream makes no slots or entries");
    require(!batch->currentContext() || batch->currentContext() == gl->batchContext.get(),
            "the current entry is the live one or none");
    for (const NativeRef<BatchObject>& slot : slots) {
        require(slot->kind() >= BatchObject::kBuffer && slot->kind() <= BatchObject::kEmpty, "a slot's kind is known");
        require((slot->kind() == BatchObject::kEmpty) == (slot->object() == nullptr), "a slot holds a record of its kind");
    }
    gl->getError();
    return wellFormed;
}

}  // namespace larch::fuzz

LARCH_FUZZ_ENTRY(fuzzGLBatch)
