#include "engine/core/data_buffer.h"
#include "engine/core/object_id_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace larch {
namespace {

struct IdTableObjects {
    std::vector<uint64_t> storage;
    explicit IdTableObjects(size_t n) : storage(n) {}
    void* operator[](size_t i) { return &storage[i]; }
};

TEST(ObjectIdTable, HandsOutIdsFromOneAndLooksThemUp) {
    ObjectIdTable table;
    IdTableObjects objects(3);
    EXPECT_EQ(table.lookup(1), nullptr);
    EXPECT_EQ(table.add(objects[0]), 1);
    EXPECT_EQ(table.add(objects[1]), 2);
    EXPECT_EQ(table.add(objects[2]), 3);
    EXPECT_EQ(table.capacity(), 4096u);
    EXPECT_EQ(table.lookup(2), objects[1]);
    EXPECT_EQ(table.get<uint64_t>(3), objects[2]);
    for (int id : {0, -1, 4, 5000}) EXPECT_EQ(table.lookup(id), nullptr) << id;

    table.remove(2);
    EXPECT_EQ(table.lookup(2), nullptr);
    EXPECT_EQ(table.live(), 2u);
    table.remove(2);  // twice
    table.remove(9);  // never handed out
    table.remove(0);
    EXPECT_EQ(table.live(), 2u);
    EXPECT_EQ(table.add(objects[1]), 4);  // few free: appends
}

TEST(ObjectIdTable, RefusesAddressesASlotCannotHold) {
    ObjectIdTable table;
    char bytes[2];
    EXPECT_EQ(table.add(nullptr), 0);
    void* odd = reinterpret_cast<uintptr_t>(&bytes[0]) & 1 ? &bytes[0] : &bytes[1];
    EXPECT_EQ(table.add(odd), 0);
    EXPECT_EQ(table.used(), 0u);
}

TEST(ObjectIdTable, GrowsWhenFiftyAreFree) {
    ObjectIdTable table;
    IdTableObjects objects(4097);
    for (size_t i = 0; i < 4096; ++i) ASSERT_EQ(table.add(objects[i]), static_cast<int>(i + 1));
    for (int id = 1; id <= 50; ++id) table.remove(id);
    EXPECT_EQ(table.add(objects[4096]), 4097);
    EXPECT_EQ(table.capacity(), 8192u);
    EXPECT_EQ(table.lookup(4097), objects[4096]);
    EXPECT_EQ(table.lookup(4096), objects[4095]);  // moved with the growth
    EXPECT_EQ(table.lookup(50), nullptr);
}

TEST(ObjectIdTable, ReusesOldestFreedIdOnlyPastOneHundredFree) {
    ObjectIdTable table;
    IdTableObjects objects(4100);
    for (size_t i = 0; i < 4096; ++i) table.add(objects[i]);
    for (int id = 1; id <= 101; ++id) table.remove(id);
    EXPECT_EQ(table.add(objects[4096]), 1);
    EXPECT_EQ(table.capacity(), 4096u);
    EXPECT_EQ(table.add(objects[4097]), 4097);  // only 100 free now
    EXPECT_EQ(table.capacity(), 8192u);
    table.remove(4000);  // 101 free again, but there is room to append
    EXPECT_EQ(table.add(objects[4098]), 4098);
    EXPECT_EQ(table.lookup(1), objects[4096]);
    EXPECT_EQ(table.lookup(2), nullptr);
}

TEST(ObjectIdTable, FreedIdsComeBackInTheOrderTheyWereFreed) {
    ObjectIdTable table;
    IdTableObjects objects(4096 + 300);
    for (size_t i = 0; i < 4096; ++i) table.add(objects[i]);
    const int order[] = {700, 3, 4096, 12};
    for (int id : order) table.remove(id);
    for (int id = 1000; id < 1100; ++id) table.remove(id);
    size_t next = 4096;
    for (int id : order) EXPECT_EQ(table.add(objects[next++]), id);
}

TEST(DataBuffer, AssignAdoptConsumeSwap) {
    DataBuffer buffer;
    EXPECT_TRUE(buffer.empty());
    ASSERT_TRUE(buffer.assign("hello", 5));
    EXPECT_EQ(buffer.size(), 5u);
    EXPECT_EQ(std::memcmp(buffer.data(), "hello", 5), 0);
    EXPECT_TRUE(buffer.assign("x", 0));
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(buffer.data(), nullptr);

    void* block = std::malloc(4);
    std::memcpy(block, "abcd", 4);
    buffer.adopt(block, 4);
    buffer.consume(0);
    EXPECT_EQ(buffer.size(), 4u);
    buffer.consume(1);
    EXPECT_EQ(buffer.size(), 3u);
    EXPECT_EQ(std::memcmp(buffer.data(), "bcd", 3), 0);
    buffer.consume(3);  // exactly the size
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(buffer.data(), nullptr);

    DataBuffer other;
    other.assign("xy", 2);
    buffer.assign("abc", 3);
    buffer.swapWith(other);
    EXPECT_EQ(buffer.size(), 2u);
    EXPECT_EQ(other.size(), 3u);
    buffer.consume(100);
    EXPECT_TRUE(buffer.empty());
}

TEST(DataBuffer, MovesLeaveTheSourceEmpty) {
    DataBuffer source;
    source.assign("data", 4);
    const uint8_t* block = source.data();
    DataBuffer moved(std::move(source));
    EXPECT_EQ(moved.data(), block);
    EXPECT_TRUE(source.empty());
    DataBuffer assigned;
    assigned.assign("old", 3);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.data(), block);
    EXPECT_EQ(assigned.size(), 4u);
    assigned.moveFrom(assigned);  // a move onto itself keeps the bytes
    EXPECT_EQ(assigned.data(), block);
    EXPECT_EQ(assigned.size(), 4u);
    uint8_t* released = assigned.release();
    EXPECT_EQ(released, block);
    EXPECT_TRUE(assigned.empty());
    std::free(released);
}

}  // namespace
}  // namespace larch
