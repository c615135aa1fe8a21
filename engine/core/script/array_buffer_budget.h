// What the array buffers and typed arrays of one script engine hold in memory, against a cap.
// JavaScriptCore takes their bytes from a few allocator entry points of its own, which this part
// takes over for the whole process: each block is noted against the budget bound to the thread
// that allocates it, and given back when the collector frees it, on whatever thread. A block that
// would pass the cap, whatever its size, gets one full collection's chance and is then refused,
// which the script sees as a RangeError ("Out of memory").
#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <memory>

namespace larch {

class ArrayBufferBudget {
public:
    // Far above what a game keeps in typed arrays, far below what takes a device down.
    static constexpr size_t kDefaultCap = size_t{512} << 20;

    explicit ArrayBufferBudget(size_t cap = kDefaultCap);
    // Unbinds: later frees of its blocks still find their count.
    ~ArrayBufferBudget();
    ArrayBufferBudget(const ArrayBufferBudget&) = delete;
    ArrayBufferBudget& operator=(const ArrayBufferBudget&) = delete;

    // Blocks allocated on the calling thread count here from now until unbind() (a budget bound
    // later on the same thread takes over until it unbinds). `context` is collected before a
    // block is refused; it must live while bound.
    void bindToThisThread(JSGlobalContextRef context);
    void unbind();

    struct Counter;

    // Bytes the engine made itself and handed to script, counted until the hold goes (the bytes'
    // deallocator deletes it). They count against the same cap as the scripts' own.
    class Hold {
    public:
        Hold(std::shared_ptr<Counter> counter, size_t bytes);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        std::shared_ptr<Counter> counter_;
        size_t bytes_;
    };
    // A hold on the budget bound to the calling thread (none while no budget is bound), or a
    // refusal when the bytes would pass its cap even after a collection.
    struct Admission {
        std::unique_ptr<Hold> hold;
        bool refused = false;
    };
    static Admission holdOnThisThread(size_t bytes);
    // A full collection of the script engine bound to the calling thread, for another budget that
    // counts what the scripts dropped until it is collected, about to refuse a request that needs
    // `shortfall` bytes given back to fit: only what scripts or native holds keep is left (the
    // recently made wrappers' keep-alive is let go first). A collection walks the whole live heap
    // and gives back only what was dropped, so it runs when it may change the answer: the native
    // memory handed to script objects since the last collection (what the scripts may have dropped
    // since) is at least the shortfall, or the last one run for a refusal gave back what its
    // request needed (one a frame then). Otherwise only what was kept through the last one may
    // have been dropped since, and the next looks for it after 8 frames, then after twice as many
    // each time up to 512: a page that retries while full pays a handful of collections, not one a
    // frame. True when one ran; false when none may, no engine is bound or a collection is already
    // running.
    static bool collectBeforeRefusal(size_t shortfall);
    // A frame of the engine has passed, for collectBeforeRefusal's pacing.
    void nextFrame();
    // The full collections this budget has run, for itself or for another budget.
    size_t collections() const;

    size_t liveBytes() const;
    size_t cap() const;
    void setCap(size_t bytes);

private:
    std::shared_ptr<Counter> counter_;
};

}  // namespace larch
