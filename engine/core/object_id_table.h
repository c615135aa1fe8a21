// Small positive ids for native objects, so that scripts and command streams can name them. Ids
// are reused only when more than 100 are free, oldest freed first. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace larch {

class ObjectIdTable {
public:
    ObjectIdTable() = default;
    ObjectIdTable(const ObjectIdTable&) = delete;
    ObjectIdTable& operator=(const ObjectIdTable&) = delete;

    // The new id (index + 1) for the object; 0 for a null or odd address, which a slot cannot hold.
    int add(void* object);
    // Frees the id; ids out of range or already free are ignored.
    void remove(int id);
    // The object of the id, or null for a free or unknown id.
    void* lookup(int id) const {
        const int64_t index = static_cast<int64_t>(id) - 1;
        if (index < 0 || static_cast<uint64_t>(index) >= used_) return nullptr;
        const uint64_t entry = slots_[index];
        return (entry & 1) ? nullptr : reinterpret_cast<void*>(static_cast<uintptr_t>(entry));
    }
    template <class T>
    T* get(int id) const {
        return static_cast<T*>(lookup(id));
    }

    size_t capacity() const { return capacity_; }
    size_t used() const { return used_; }
    size_t live() const { return live_; }

    static constexpr size_t kInitialCapacity = 4096;
    static constexpr size_t kReuseThreshold = 100;

private:
    // An entry holds an object address (low bit 0) or a free marker (next free index * 2 + 1).
    std::unique_ptr<uint64_t[]> slots_;
    size_t capacity_ = 0;
    size_t used_ = 0;
    size_t live_ = 0;
    int64_t freeHead_ = -1;
    int64_t freeTail_ = -1;
};

}  // namespace larch
