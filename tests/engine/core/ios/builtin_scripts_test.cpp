// The built-in scripts block compiled into the program: its order, source URLs and texts.
#include "engine/core/ios/builtin_scripts.h"

#include <gtest/gtest.h>

#include <string>

namespace larch {
namespace {

TEST(BuiltinScriptsTest, BlockInflatesToTheScriptsInLaunchOrder) {
    BuiltinScripts scripts;
    ASSERT_TRUE(scripts.inflate());
    ASSERT_EQ(scripts.scripts().size(), 3u);
    EXPECT_EQ(scripts.scripts()[0].url, "larch://native/ZXMLParser.js");
    EXPECT_EQ(scripts.scripts()[1].url, "larch://native/WAGame.js");
    EXPECT_EQ(scripts.scripts()[2].url, "larch://native/WebGame.js");

    size_t total = 0;
    for (const BuiltinScript& script : scripts.scripts()) {
        // Each text names its own URL and ends at its NUL.
        const std::string text(script.source);
        EXPECT_NE(text.find(script.url), std::string::npos) << script.url;
        EXPECT_EQ(text.find('\0'), std::string::npos);
        EXPECT_EQ(script.source.data()[script.source.size()], '\0');
        total += script.source.size() + 1;
    }
    EXPECT_EQ(total, scripts.inflatedSize());
    EXPECT_EQ(scripts.find(BuiltinScripts::kWebAdapterUrl), &scripts.scripts()[2]);
    EXPECT_EQ(scripts.find("larch://native/Other.js"), nullptr);
}

}  // namespace
}  // namespace larch
