// The array-buffer budget and the allocator entry points of JavaScriptCore it takes over.
#include "engine/core/script/array_buffer_budget.h"

#include "engine/core/script/script_object.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

// Exported by JavaScriptCore but not declared in its headers: a full collection, finalisers
// included, before it returns.
extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);

namespace larch {

struct ArrayBufferBudget::Counter {
    std::atomic<size_t> live{0};
    std::atomic<size_t> cap{kDefaultCap};
    // Set and read on the bound thread only.
    JSGlobalContextRef context = nullptr;
    bool collecting = false;
    size_t collections = 0;
    // Frames passed, the one in which a collection last ran before a refusal, whether that
    // collection gave back what its request needed, and, when it did not, the frames that pass
    // before another may look for what was kept through it and dropped since.
    uint64_t frame = 0;
    std::optional<uint64_t> refusalCollectionFrame;
    bool refusalCollectionGaveEnough = true;
    uint64_t keptDroppedWait = 0;
    // The budget that was bound before this one on its thread.
    std::weak_ptr<Counter> previous;
};

namespace {

using Counter = ArrayBufferBudget::Counter;

thread_local std::shared_ptr<Counter> tBound;

// Every counted block by address, with the count it belongs to.
struct CountedBlock {
    std::shared_ptr<Counter> counter;
    size_t bytes;
};

class CountedBlocks {
public:
    void add(void* block, std::shared_ptr<Counter> counter, size_t bytes) {
        counter->live += bytes;
        const std::lock_guard guard(lock_);
        blocks_[block] = CountedBlock{std::move(counter), bytes};
    }
    // Gives the block's bytes back when it was counted.
    void remove(void* block) {
        CountedBlock found;
        {
            const std::lock_guard guard(lock_);
            const auto it = blocks_.find(block);
            if (it == blocks_.end()) return;
            found = std::move(it->second);
            blocks_.erase(it);
        }
        found.counter->live -= found.bytes;
    }
    // The count and size of a counted block; empty when it was not counted.
    CountedBlock find(void* block) {
        const std::lock_guard guard(lock_);
        const auto it = blocks_.find(block);
        return it == blocks_.end() ? CountedBlock{} : it->second;
    }

private:
    std::mutex lock_;
    std::unordered_map<void*, CountedBlock> blocks_;
};

// Never destroyed: frees arrive from the collector until the process ends.
CountedBlocks& countedBlocks() {
    static auto* blocks = new CountedBlocks;
    return *blocks;
}

bool fits(const Counter& counter, size_t bytes) {
    return counter.live.load() + bytes <= counter.cap.load() && bytes <= counter.cap.load();
}

// Lets the collector free what the scripts dropped. Never from inside a collection.
void collect(Counter& counter) {
    if (!counter.context || counter.collecting) return;
    counter.collecting = true;
    JSSynchronousGarbageCollectForDebugging(counter.context);
    counter.collecting = false;
    ++counter.collections;
    ScriptObject::nativeMemoryCollected();
}

// Whether `bytes` more fit under the cap, once a collection has had its chance: only what the
// scripts still hold is refused, whatever the size asked for.
bool admit(Counter& counter, size_t bytes, bool mayCollect) {
    if (fits(counter, bytes)) return true;
    if (!mayCollect) return false;
    collect(counter);
    return fits(counter, bytes);
}

template <class Function>
Function nextDefinition(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

ArrayBufferBudget::ArrayBufferBudget(size_t cap) : counter_(std::make_shared<Counter>()) { counter_->cap = cap; }

ArrayBufferBudget::~ArrayBufferBudget() { unbind(); }

void ArrayBufferBudget::bindToThisThread(JSGlobalContextRef context) {
    counter_->context = context;
    if (tBound == counter_) return;
    counter_->previous = tBound;
    tBound = counter_;
}

void ArrayBufferBudget::unbind() {
    counter_->context = nullptr;
    if (tBound == counter_) tBound = counter_->previous.lock();
}

void ArrayBufferBudget::nextFrame() { ++counter_->frame; }
size_t ArrayBufferBudget::collections() const { return counter_->collections; }
size_t ArrayBufferBudget::liveBytes() const { return counter_->live.load(); }
size_t ArrayBufferBudget::cap() const { return counter_->cap.load(); }
void ArrayBufferBudget::setCap(size_t bytes) { counter_->cap = bytes; }

ArrayBufferBudget::Hold::Hold(std::shared_ptr<Counter> counter, size_t bytes) : counter_(std::move(counter)), bytes_(bytes) {
    counter_->live += bytes_;
}

ArrayBufferBudget::Hold::~Hold() { counter_->live -= bytes_; }

ArrayBufferBudget::Admission ArrayBufferBudget::holdOnThisThread(size_t bytes) {
    Admission admission;
    if (!tBound) return admission;
    if (!admit(*tBound, bytes, true)) {
        admission.refused = true;
        return admission;
    }
    admission.hold = std::make_unique<Hold>(tBound, bytes);
    return admission;
}

bool ArrayBufferBudget::collectBeforeRefusal(size_t shortfall) {
    const std::shared_ptr<Counter> counter = tBound;
    if (!counter || !counter->context || counter->collecting) return false;
    // Only what was dropped comes back. What was made since the last collection may have been.
    // What was kept through the last one may have been dropped since; when that one gave back what
    // it needed, the page is one that drops what it kept, and the next may run a frame later; when
    // it gave back too little, the next that has only that to look for waits, longer each time.
    constexpr uint64_t kFirstKeptDroppedWait = 8;
    constexpr uint64_t kLongestKeptDroppedWait = 512;
    const bool madeEnough = ScriptObject::nativeMemorySinceCollection() >= std::max<size_t>(shortfall, 1);
    const uint64_t wait = counter->refusalCollectionGaveEnough ? 1 : counter->keptDroppedWait;
    const bool waited = !counter->refusalCollectionFrame || counter->frame >= *counter->refusalCollectionFrame + wait;
    if (!madeEnough && !waited) return false;
    counter->refusalCollectionFrame = counter->frame;
    // Wrappers made this frame are kept alive for a few frames whether or not a script holds
    // them: a page that made and dropped them would find them still counted.
    ScriptObject::releaseRecentWrappers();
    const size_t live = ScriptObject::liveNativeMemory();
    collect(*counter);
    const bool gaveEnough = live - std::min(live, ScriptObject::liveNativeMemory()) >= shortfall;
    if (!gaveEnough)
        counter->keptDroppedWait = counter->refusalCollectionGaveEnough
                                       ? kFirstKeptDroppedWait
                                       : std::min(counter->keptDroppedWait * 2, kLongestKeptDroppedWait);
    counter->refusalCollectionGaveEnough = gaveEnough;
    return true;
}

}  // namespace larch

// JavaScriptCore's allocator for array-buffer contents, typed-array storage (small arrays' in the
// collector's blocks) and resizable buffers' reserved pages. Defined here, exported from the
// program (the build names them), they take the place of the library's own for the library's
// calls, and hand on to them.
namespace Gigacage {

enum Kind : int;

namespace {

using larch::countedBlocks;
using larch::tBound;

// `allocate()` makes a block of `bytes`, counted when a budget is bound.
template <class Allocate>
void* countedAllocation(const Allocate& allocate, size_t bytes, bool mayCollect) {
    std::shared_ptr<larch::ArrayBufferBudget::Counter> counter = tBound;
    if (!counter) return allocate();
    if (!larch::admit(*counter, bytes, mayCollect)) return nullptr;
    void* block = allocate();
    if (block) countedBlocks().add(block, std::move(counter), bytes);
    return block;
}

}  // namespace

void* tryMalloc(Kind kind, size_t bytes) {
    static const auto next = larch::nextDefinition<void* (*)(Kind, size_t)>("_ZN8Gigacage9tryMallocENS_4KindEm");
    return next ? countedAllocation([&] { return next(kind, bytes); }, bytes, true) : nullptr;
}

void* tryZeroedMalloc(Kind kind, size_t bytes) {
    static const auto next = larch::nextDefinition<void* (*)(Kind, size_t)>("_ZN8Gigacage15tryZeroedMallocENS_4KindEm");
    return next ? countedAllocation([&] { return next(kind, bytes); }, bytes, true) : nullptr;
}

void* tryAlignedMalloc(Kind kind, size_t alignment, size_t bytes) {
    static const auto next =
        larch::nextDefinition<void* (*)(Kind, size_t, size_t)>("_ZN8Gigacage16tryAlignedMallocENS_4KindEmm");
    return next ? countedAllocation([&] { return next(kind, alignment, bytes); }, bytes, true) : nullptr;
}

// Pages reserved for a buffer that may grow up to its maximum length: the maximum counts. The
// library holds its own locks here, so the collection runs before, where the buffer is made.
void* tryAllocateZeroedVirtualPages(Kind kind, size_t bytes) {
    static const auto next =
        larch::nextDefinition<void* (*)(Kind, size_t)>("_ZN8Gigacage29tryAllocateZeroedVirtualPagesENS_4KindEm");
    return next ? countedAllocation([&] { return next(kind, bytes); }, bytes, false) : nullptr;
}

void* tryRealloc(Kind kind, void* block, size_t bytes) {
    static const auto next = larch::nextDefinition<void* (*)(Kind, void*, size_t)>("_ZN8Gigacage10tryReallocENS_4KindEPvm");
    if (!next) return nullptr;
    larch::CountedBlock counted = block ? countedBlocks().find(block) : larch::CountedBlock{};
    if (!counted.counter) return next(kind, block, bytes);
    if (bytes > counted.bytes && !larch::admit(*counted.counter, bytes - counted.bytes, false)) return nullptr;
    void* moved = next(kind, block, bytes);
    if (!moved) return nullptr;
    countedBlocks().remove(block);
    countedBlocks().add(moved, std::move(counted.counter), bytes);
    return moved;
}

void alignedFree(Kind kind, void* block) {
    static const auto next = larch::nextDefinition<void (*)(Kind, void*)>("_ZN8Gigacage11alignedFreeENS_4KindEPv");
    if (block) countedBlocks().remove(block);
    if (next) next(kind, block);
}

void free(Kind kind, void* block) {
    static const auto next = larch::nextDefinition<void (*)(Kind, void*)>("_ZN8Gigacage4freeENS_4KindEPv");
    if (block) countedBlocks().remove(block);
    if (next) next(kind, block);
}

void freeVirtualPages(Kind kind, void* block, size_t bytes) {
    static const auto next =
        larch::nextDefinition<void (*)(Kind, void*, size_t)>("_ZN8Gigacage16freeVirtualPagesENS_4KindEPvm");
    if (block) countedBlocks().remove(block);
    if (next) next(kind, block, bytes);
}

}  // namespace Gigacage

// A buffer that may grow reserves its pages where no collection may run; a reservation that would
// be refused first lets the collector free what the scripts dropped, here, before any lock.
namespace JSC {

struct ArrayBuffer;

// The library's reference to the new buffer, handed through untouched. A destructor of its own
// makes it returned in memory, as the library's reference is; the caller's frees the buffer.
struct ArrayBufferRef {
    ArrayBuffer* buffer;
    ~ArrayBufferRef() {}  // NOLINT(modernize-use-equals-default): must not be trivial
};

struct ArrayBuffer {
    static ArrayBufferRef tryCreate(size_t count, unsigned elementBytes, std::optional<size_t> maxByteLength);
};

ArrayBufferRef ArrayBuffer::tryCreate(size_t count, unsigned elementBytes, std::optional<size_t> maxByteLength) {
    static const auto next = larch::nextDefinition<ArrayBufferRef (*)(size_t, unsigned, std::optional<size_t>)>(
        "_ZN3JSC11ArrayBuffer9tryCreateEmjSt8optionalImE");
    if (!next) return {nullptr};
    if (const std::shared_ptr<larch::ArrayBufferBudget::Counter> counter = larch::tBound;
        counter && maxByteLength && !larch::fits(*counter, *maxByteLength))
        larch::collect(*counter);
    return next(count, elementBytes, maxByteLength);
}

}  // namespace JSC
