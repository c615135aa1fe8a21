/*
 * Feeds raw host strings to canonicalUrlHost and compares each answer with a fixed table. A row
 * pairs an input with the canonical text it must give, or with null where the call must return no
 * value. One loop runs the rows and shares no state between them, so a row can be added or moved
 * freely.
 */
#include "platform/foundation/url_host.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Each host as a browser's URL reader takes it: the form it connects to, or a failure.
TEST(UrlHost, AHostIsReadAsABrowserReadsIt) {
    struct Case {
        const char* host;
        // An empty string is a real answer and not a failure: the "" host must come back as "".
        const char* canonical;  // null: the URL fails
    };
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"Game.Example", "game.example"},
        {"", ""},
        {"127.0.0.1.", "127.0.0.1"},
        {"127.1", "127.0.0.1"},
        {"%31%32%37.0.0.1", "127.0.0.1"},
        {"127.0.0.1%2e", "127.0.0.1"},
        {"%47ame.example", "game.example"},
        {"\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x97.0.0.1", "127.0.0.1"},  // full-width digits
        {"127\xE3\x80\x82" "0\xEF\xBC\x8E" "0\xEF\xBD\xA1" "1", "127.0.0.1"},  // ideographic, full- and half-width stops
        {"%EF%BC%91%EF%BC%92%EF%BC%97.0.0.1", "127.0.0.1"},
        {"\xEF\xBC\xA7\xEF\xBD\x81me.example", "game.example"},  // full-width G and a
        {"1.2.3.4..", "1.2.3.4.."},
        {"[::1]", "[::1]"},
        {"[::]", "[::]"},
        {"[0:0:0:0:0:0:0:1]", "[::1]"},
        {"[::FFFF:127.0.0.1]", "[::ffff:7f00:1]"},
        {"[1:2:3:4:5:6:7::]", "[1:2:3:4:5:6:7:0]"},
        {"[::2:3:4:5:6:7:8]", "[0:2:3:4:5:6:7:8]"},
        {"[%3A%3A1]", "[::1]"},
        {"[1:0:0:2:0:0:0:3]", "[1:0:0:2::3]"},
        {"[0:0:1:0:0:2:0:0]", "[::1:0:0:2:0:0]"},
        {"[00AB::0:1]", "[ab::1]"},
        {"[::0x1.1.1.1]", "[::0x1.1.1.1]"},
        {"[1:2:3:4:5:6:1.2.3.4]", "[1:2:3:4:5:6:102:304]"},
        // A space and a "*" stay escaped, as a browser keeps them.
        {"a%20b", "a%20b"},
        {"a b", "a%20b"},
        {"a*b", "a%2Ab"},
        {"a%2Cb%7Bc", "a,b{c"},
        {"127.0.0.256", nullptr},
        {"foo.1", nullptr},
        {"%31%32%37.0.0.256", nullptr},
        {"\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x97.0.0.256", nullptr},
        {"[::1", nullptr},
        {"[127.0.0.1]", nullptr},
        {"[::127.0.0.256]", nullptr},
        {"[::127.1]", nullptr},
        {"[::1.2.3.4.]", nullptr},
        {"[1:2:3:4:5:6:7:1.2.3.4]", nullptr},
        {"[::1.2.3.4:1]", nullptr},
        {"[1:2:3:4:5:6:7:8:9]", nullptr},
        {"[1:2:3:4::5:6:7:8]", nullptr},
        {"[1::2::3]", nullptr},
        {"[:1]", nullptr},
        {"[1:]", nullptr},
        {"[12345::]", nullptr},
        {"[]", nullptr},
        {"a%2Fb", nullptr},
        {"a%25b", nullptr},
        {"a%23b", nullptr},
        {"a%3Fb", nullptr},
        {"a%40b", nullptr},
        {"a%3Ab", nullptr},
        {"a%3Cb", nullptr},
        {"a%3Eb", nullptr},
        {"a%5Bb", nullptr},
        {"a%5Db", nullptr},
        {"a%5Cb", nullptr},
        {"a%5Eb", nullptr},
        {"a%7Cb", nullptr},
        {"a%00b", nullptr},
        {"a%09b", nullptr},
        {"a%7Fb", nullptr},
        {"a\xEF\xBC\x8F" "b", nullptr},  // a full-width solidus is a "/"
        {"a%zzb", nullptr},
        {"a%", nullptr},
        {"%FF.example", nullptr},
        {"a]b", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> canonical = canonicalUrlHost(c.host);
        // Both sides turn a failure into the same marker, so one comparison covers both kinds of
        // row and a null pointer never reaches the string comparison.
        EXPECT_EQ(canonical.value_or("<fails>"), c.canonical ? c.canonical : "<fails>") << c.host;
    }
}

}  // namespace
}  // namespace platform
