// Filter uniform names, uniform data slots and shader sources, through the record and the stream.
#include "engine/render2d/displaylist/display_list.h"
#include "tests/engine/render2d/displaylist/display_list_test_support.h"

#include <gtest/gtest.h>

#include <limits>

namespace larch {
namespace {

using testing::StreamWriter;

// A uniform name counts once a space follows it, so the expected count equals the number of spaces
// in the string, not the number of words.
struct NamesCase {
    const char* names;
    size_t uniforms;
};

class UniformNamesTest : public ::testing::TestWithParam<NamesCase> {};

TEST_P(UniformNamesTest, PiecesFollowedByASpace) {
    FilterRecord filter;
    filter.parseUniformNames(GetParam().names);
    EXPECT_EQ(filter.uniformSlots().size(), GetParam().uniforms);
}

// "a b" gives 1 because nothing ends the b, and two spaces alone give 2 because an empty name
// before a space still takes a slot.
INSTANTIATE_TEST_SUITE_P(Names, UniformNamesTest,
                         ::testing::Values(NamesCase{"a b ", 2}, NamesCase{"a b", 1}, NamesCase{"a", 0}, NamesCase{"", 0},
                                           NamesCase{"  ", 2}));

// Parsing an empty string is a no-op, not a reset: both slots from the first call survive it. An
// index is the position of the name in the string, so u_amount is 1, and an unknown name gives -1.
TEST(FilterRecordTest, EmptyNamesKeepTheOldUniforms) {
    FilterRecord filter;
    filter.parseUniformNames("u_colour u_amount ");
    filter.parseUniformNames("");
    EXPECT_EQ(filter.uniformSlots().size(), 2u);
    EXPECT_EQ(filter.uniformIndex("u_amount"), 1);
    EXPECT_EQ(filter.uniformIndex("nothing"), -1);
}

// The data is a flat run in which each slot is a count followed by that many floats. The expected
// pairs are the offset of the slot's first value, just past its count, and its length.
struct SlotsCase {
    const char* name;
    std::vector<float> data;
    std::vector<std::pair<int32_t, int32_t>> slots;
};

class UniformSlotsTest : public ::testing::TestWithParam<SlotsCase> {};

TEST_P(UniformSlotsTest, SlotsStayInsideTheData) {
    FilterRecord filter;
    filter.parseUniformNames("a b ");
    filter.setUniformData(GetParam().data);
    ASSERT_EQ(filter.uniformSlots().size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        const UniformSlot& slot = filter.uniformSlots()[k];
        EXPECT_EQ(slot.offset, GetParam().slots[k].first) << k;
        EXPECT_EQ(slot.length, GetParam().slots[k].second) << k;
        // The rule that every write through a slot relies on: offset plus length never passes the
        // end of the data, whatever counts the data claims.
        EXPECT_LE(static_cast<size_t>(slot.offset + slot.length), std::max<size_t>(GetParam().data.size(), 0)) << k;
    }
}

constexpr float kSlotNaN = std::numeric_limits<float>::quiet_NaN();

// In wellFormed the count 2 at index 0 gives the first slot offset 1 and length 2, and the count 1
// at index 3 gives the second offset 4 and length 1. A count of 9 with two floats left is cut to
// 2. Negative, NaN and too large counts give length 0, and reading goes on at the next float, so
// after -4 the 1 at index 1 is taken as the second slot's count.
INSTANTIATE_TEST_SUITE_P(
    Data, UniformSlotsTest,
    ::testing::Values(SlotsCase{"wellFormed", {2, 0.5f, 0.5f, 1, 3}, {{1, 2}, {4, 1}}},
                      SlotsCase{"secondPastTheEnd", {2, 0.5f, 0.5f}, {{1, 2}, {3, 0}}},
                      SlotsCase{"countTooLong", {9, 1, 2}, {{1, 2}, {3, 0}}},
                      SlotsCase{"negativeCount", {-4, 1, 2}, {{1, 0}, {2, 1}}},
                      SlotsCase{"nanCount", {kSlotNaN, 1, 2}, {{1, 0}, {2, 1}}},
                      SlotsCase{"hugeCount", {3e9f, 1}, {{1, 0}, {2, 0}}},
                      SlotsCase{"empty", {}, {{0, 0}, {0, 0}}}),
    [](const ::testing::TestParamInfo<SlotsCase>& info) { return std::string(info.param.name); });

TEST(FilterRecordTest, UniformDataLengthIsFixedByTheFirstCall) {
    FilterRecord filter;
    filter.parseUniformNames("a ");
    testing::LogCapture log;
    filter.setUniformData(std::vector<float>{4, 1, 2, 3, 4});
    // Six floats against the stored five: the call is logged and dropped whole, so index 1 still
    // holds 1. A later call with five floats replaces the values again.
    filter.setUniformData(std::vector<float>{4, 9, 9, 9, 9, 9});
    EXPECT_EQ(log.count("filter uniform data length error !"), 1);
    ASSERT_EQ(filter.uniformData().size(), 5u);
    EXPECT_EQ(filter.uniformData()[1], 1);
    filter.setUniformData(std::vector<float>{4, 5, 6, 7, 8});
    EXPECT_EQ(filter.uniformData()[1], 5);
}

TEST(FilterRecordTest, StreamSetsPaddingShadersAndUniforms) {
    DisplayList list;
    FilterRecord* filter = list.createFilter();
    StreamWriter w;
    w.cmd(UpdateCmd::kSetFilterPadding).i(filter->id).floats({1, 0, 0, 0});
    w.cmd(UpdateCmd::kSetFilterShaders).i(filter->id).i(4).s("void v(){}").s("void f(){}").s("u_a u_b ");
    w.cmd(UpdateCmd::kSetFilterUniformData).i(filter->id).i(5).floats({2, 0.5f, 0.5f, 1, 3});
    // The operands after the filter id are the slot index, the float count and the values. Slot 0
    // covers data indexes 1 and 2, so 7 and 8 replace the two 0.5 values and the counts stay
    // untouched.
    w.cmd(UpdateCmd::kSetFilterUniform).i(filter->id).i(0).i(2).floats({7, 8});
    w.cmd(UpdateCmd::kSetFilterUniform).i(filter->id).i(1).i(2).floats({9, 9});   // wrong length: ignored
    w.cmd(UpdateCmd::kSetFilterUniform).i(filter->id).i(5).i(1).floats({9});      // no such slot
    w.cmd(UpdateCmd::kSetFilterUniform).i(filter->id).i(-1).i(1).floats({9});
    // A refused uniform write does not stop the stream, which still runs to its end.
    EXPECT_EQ(testing::runStream(list, w), UpdateStreamResult::kCompleted);
    EXPECT_TRUE(filter->hasPadding);
    EXPECT_EQ(filter->paddingTop, 1);
    EXPECT_EQ(filter->kind, 4);
    EXPECT_EQ(filter->vertexSource, "void v(){}");
    EXPECT_EQ(filter->fragmentSource, "void f(){}");
    EXPECT_EQ(filter->uniformData().size(), 5u);
    EXPECT_EQ(std::vector<float>(filter->uniformData().begin(), filter->uniformData().end()),
              (std::vector<float>{2, 7, 8, 1, 3}));
    // Four zeros switch padding off again instead of storing an empty padding that counts as set.
    StreamWriter zero;
    zero.cmd(UpdateCmd::kSetFilterPadding).i(filter->id).floats({0, 0, 0, 0});
    testing::runStream(list, zero);
    EXPECT_FALSE(filter->hasPadding);
}

// With names parsed but no data set, a slot has no storage behind it. Neither a count of 0 nor a
// count of 1 may create any.
TEST(FilterRecordTest, UniformBeforeAnyDataWritesNothing) {
    DisplayList list;
    FilterRecord* filter = list.createFilter();
    filter->parseUniformNames("a ");
    StreamWriter w;
    w.cmd(UpdateCmd::kSetFilterUniform).i(filter->id).i(0).i(0);
    w.cmd(UpdateCmd::kSetFilterUniform).i(filter->id).i(0).i(1).f(3);
    EXPECT_EQ(testing::runStream(list, w), UpdateStreamResult::kCompleted);
    EXPECT_TRUE(filter->uniformData().empty());
}

class RecordingOwner : public DisplayObjectOwner {
public:
    void nativeObjectReleased() override { released = true; }
    bool released = false;
};

TEST(FilterRecordTest, ReleaseTellsTheOwner) {
    DisplayList list;
    FilterRecord* filter = list.createFilter();
    RecordingOwner owner;
    filter->owner = &owner;
    // The id is copied first because the record is not read again once it has been released.
    const int32_t id = filter->id;
    list.releaseFilterById(id);
    // Releasing an id that is already gone has to pass without effect.
    list.releaseFilterById(id);
    EXPECT_TRUE(owner.released);
    EXPECT_EQ(list.findFilter(id), nullptr);
}

}  // namespace
}  // namespace larch
