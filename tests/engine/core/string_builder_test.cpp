// The string builder's growth past its stack storage.
#include "engine/core/string_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace larch {
namespace {

TEST(StringBuilder, GrowsOnceForLongText) {
    char storage[512];
    StringBuilder b(storage, sizeof storage);
    std::string big(5000, 'x');
    EXPECT_EQ(b.format("%s", big.c_str()), 5000);
    EXPECT_EQ(b.capacity(), 5024u);
    EXPECT_EQ(b.view(), big);
    b.format("%d", 12);
    EXPECT_EQ(b.view().substr(5000), "12");
}

}  // namespace
}  // namespace larch
