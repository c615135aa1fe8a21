// Id table growth and the first-in first-out free list.
#include "engine/core/object_id_table.h"

#include <algorithm>
#include <climits>

namespace larch {

// Keeps objects in a slot array where the low bit tells an even object address from an odd link to
// the next freed slot. Adding uses fresh slots first, then the oldest freed one, and grows the
// array last; removing appends to the free list's tail.
int ObjectIdTable::add(void* object) {
    const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object));
    if (address == 0 || (address & 1)) return 0;
    size_t index;
    if (used_ < capacity_) {
        index = used_++;
    } else if (live_ + kReuseThreshold < used_) {
        // More than 100 slots are free here, so taking the head cannot empty the list and
        // freeTail_ stays valid.
        index = static_cast<size_t>(freeHead_);
        freeHead_ = static_cast<int64_t>(slots_[index] >> 1);
    } else {
        if (capacity_ >= static_cast<size_t>(INT_MAX)) return 0;
        const size_t grown = capacity_ == 0 ? kInitialCapacity : capacity_ * 2;
        auto slots = std::make_unique<uint64_t[]>(grown);
        std::copy(slots_.get(), slots_.get() + used_, slots.get());
        slots_ = std::move(slots);
        capacity_ = grown;
        index = used_++;
    }
    slots_[index] = address;
    ++live_;
    return static_cast<int>(index + 1);
}

void ObjectIdTable::remove(int id) {
    if (id < 1) return;
    const auto index = static_cast<size_t>(id - 1);
    if (index >= used_ || (slots_[index] & 1)) return;
    slots_[index] = 1;
    if (freeTail_ >= 0) {
        // Freeing index 6 after index 2 stores 13 in slot 2.
        slots_[freeTail_] = static_cast<uint64_t>(index) * 2 + 1;
    } else {
        freeHead_ = static_cast<int64_t>(index);
    }
    freeTail_ = static_cast<int64_t>(index);
    --live_;
}

}  // namespace larch
