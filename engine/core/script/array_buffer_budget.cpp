// The array-buffer budget and the allocator entry points of JavaScriptCore it takes over.
#include "engine/core/script/array_buffer_budget.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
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
    // The budget that was bound before this one on its thread.
    std::weak_ptr<Counter> previous;
};

namespace {

using Counter = ArrayBufferBudget::Counter;

// Blocks below this are never worth a collection; it also keeps collections away from the few
// small copies the script engine makes where it cannot collect (a fast typed array's bytes
// moved into a buffer of their own).
constexpr size_t kCollectFrom = size_t{64} << 10;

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

// Whether `bytes` more fit under the cap; a large block first lets the collector free what the
// scripts dropped. Never collects from inside a collection.
bool admit(Counter& counter, size_t bytes, bool mayCollect) {
    const auto fits = [&] { return counter.live.load() + bytes <= counter.cap.load() && bytes <= counter.cap.load(); };
    if (fits()) return true;
    if (!mayCollect || bytes < kCollectFrom || !counter.context || counter.collecting) return false;
    counter.collecting = true;
    JSSynchronousGarbageCollectForDebugging(counter.context);
    counter.collecting = false;
    return fits();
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

size_t ArrayBufferBudget::liveBytes() const { return counter_->live.load(); }
size_t ArrayBufferBudget::cap() const { return counter_->cap.load(); }
void ArrayBufferBudget::setCap(size_t bytes) { counter_->cap = bytes; }

ArrayBufferBudget::Hold::Hold(std::shared_ptr<Counter> counter, size_t bytes) : counter_(std::move(counter)), bytes_(bytes) {
    counter_->live += bytes_;
}

ArrayBufferBudget::Hold::~Hold() { counter_->live -= bytes_; }

std::unique_ptr<ArrayBufferBudget::Hold> ArrayBufferBudget::holdOnThisThread(size_t bytes) {
    if (!tBound) return nullptr;
    return std::make_unique<Hold>(tBound, bytes);
}

}  // namespace larch

// JavaScriptCore's allocator for array-buffer contents, typed-array storage and resizable
// buffers' reserved pages. Defined here, exported from the program (the build names them), they
// take the place of the library's own for the library's calls, and hand on to them.
namespace Gigacage {

enum Kind : int;

namespace {

using larch::countedBlocks;
using larch::tBound;

void* countedAllocation(void* (*allocate)(Kind, size_t), Kind kind, size_t bytes, bool mayCollect) {
    if (!allocate) return nullptr;
    std::shared_ptr<larch::ArrayBufferBudget::Counter> counter = tBound;
    if (!counter) return allocate(kind, bytes);
    if (!larch::admit(*counter, bytes, mayCollect)) return nullptr;
    void* block = allocate(kind, bytes);
    if (block) countedBlocks().add(block, std::move(counter), bytes);
    return block;
}

}  // namespace

void* tryMalloc(Kind kind, size_t bytes) {
    static const auto next = larch::nextDefinition<void* (*)(Kind, size_t)>("_ZN8Gigacage9tryMallocENS_4KindEm");
    return countedAllocation(next, kind, bytes, true);
}

void* tryZeroedMalloc(Kind kind, size_t bytes) {
    static const auto next = larch::nextDefinition<void* (*)(Kind, size_t)>("_ZN8Gigacage15tryZeroedMallocENS_4KindEm");
    return countedAllocation(next, kind, bytes, true);
}

// Pages reserved for a buffer that may grow up to its maximum length: the maximum counts. The
// library holds its own locks here, so there is no collection.
void* tryAllocateZeroedVirtualPages(Kind kind, size_t bytes) {
    static const auto next =
        larch::nextDefinition<void* (*)(Kind, size_t)>("_ZN8Gigacage29tryAllocateZeroedVirtualPagesENS_4KindEm");
    return countedAllocation(next, kind, bytes, false);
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
