// Options: the forms a switch takes, numbers and texts.
#include "engine/core/options.h"

#include <gtest/gtest.h>

namespace larch {
namespace {

TEST(Options, BoolForms) {
    struct Case { const char* value; bool expected; };
    const Case cases[] = {{"yes", true}, {"True", true}, {"YES", true}, {"1", true},
                          {"0", false},  {"y", false},   {"on", false}, {"", false}, {"11", false}, {"yess", false}};
    for (const auto& c : cases) {
        Options::set("b", c.value);
        EXPECT_EQ(Options::getBool("b", !c.expected), c.expected) << c.value;
    }
    Options::clear();
    EXPECT_TRUE(Options::getBool("b", true));
    EXPECT_FALSE(Options::getBool("b", false));
}

TEST(Options, IntsAndStrings) {
    Options::set("n", "42abc");
    EXPECT_EQ(Options::getInt("n", 7), 42);
    Options::set("n", "x42");
    EXPECT_EQ(Options::getInt("n", 7), 0);
    EXPECT_EQ(Options::getInt("absent", 7), 7);
    EXPECT_EQ(Options::getString("absent"), nullptr);
    Options::set("n", "replaced");
    EXPECT_STREQ(Options::getString("n"), "replaced");
    Options::clear();
    EXPECT_EQ(Options::getString("n"), nullptr);
}

}  // namespace
}  // namespace larch
