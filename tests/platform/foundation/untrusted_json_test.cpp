#include "platform/foundation/untrusted_json.h"

#include <gtest/gtest.h>

namespace {

std::string nested(int depth, std::string_view inner = "1") {
    return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

TEST(UntrustedJson, NestingPastTheLimitIsRefusedWhereverTheBracketsAre) {
    const int limit = platform::kMaxUntrustedJsonDepth;
    struct Case {
        std::string text;
        bool parses;
    };
    const Case cases[] = {
        {nested(limit), true},
        {nested(limit + 1), false},
        {nested(100000), false},
        {std::string(100000, '{'), false},
        // Objects count as arrays do, mixed in any order.
        {"{\"a\":" + nested(limit - 1) + "}", true},
        {"{\"a\":" + nested(limit) + "}", false},
        // Brackets inside texts, escaped quotes among them, are not nesting.
        {"[\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"]", true},
        {"\"\\\\\"", true},
        // Any top-level value, as replies and messages may be.
        {"42", true},
        {"\"text\"", true},
        {"null", true},
        {"{\"a\":1", false},
        {"", false},
        {"[1] [2]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        std::string error;
        const auto value = platform::parseUntrustedJson(c.text, &error);
        EXPECT_EQ(value.has_value(), c.parses);
        EXPECT_EQ(error.empty(), c.parses) << error;
    }
    std::string error;
    platform::parseUntrustedJson(nested(limit + 1), &error);
    EXPECT_NE(error.find("nested"), std::string::npos) << error;
}

}  // namespace
