#include "engine/core/url.h"

#include <gtest/gtest.h>

#include <string>

namespace larch {
namespace {

std::string urlPartOrNone(const char* part) { return part ? part : "<none>"; }

TEST(Url, ParsesAndNormalisesEveryPart) {
    Url url("  HTTP://User:PaSS@WWW.Example.COM:8080/a/./b/../c/d.html?Q=1&x#Frag");
    ASSERT_TRUE(url.valid());
    EXPECT_STREQ(url.scheme(), "http");
    EXPECT_STREQ(url.host(), "User:PaSS@www.example.com:8080");
    EXPECT_STREQ(url.path(), "a/c/d.html");
    EXPECT_STREQ(url.query(), "Q=1&x");
    EXPECT_STREQ(url.fragment(), "Frag");
    EXPECT_EQ(url.toString(), "http://User:PaSS@www.example.com:8080/a/c/d.html?Q=1&x");
}

// A network scheme's host that is an IPv4 address in another form takes the dotted form a browser
// gives it; other hosts and other schemes stay as written.
TEST(Url, AnIPv4HostTakesItsDottedForm) {
    struct Case {
        const char* url;
        const char* text;
    };
    const Case cases[] = {
        {"http://127.0.0.1.:8/a", "http://127.0.0.1:8/a"},
        {"http://127.0.0.1./a", "http://127.0.0.1/a"},
        {"http://127.1/", "http://127.0.0.1/"},
        {"HTTPS://User@0X7F.0.0.1:9/p?q", "https://User@127.0.0.1:9/p?q"},
        {"http://2130706433/x", "http://127.0.0.1/x"},
        {"ws://1/x/y?z", "ws://0.0.0.1/x/y?z"},
        {"http://0177.0.0.01/", "http://127.0.0.1/"},
        {"http://127.0.0.1/", "http://127.0.0.1/"},
        {"http://example.com./", "http://example.com./"},
        {"http://127.0.0.256/", "http://127.0.0.256/"},
        {"http://1.2.3.4.5/", "http://1.2.3.4.5/"},
        {"http://09.1/", "http://09.1/"},
        {"http://[::1]:8/", "http://[::1]:8/"},
        {"larch://127.1/", "larch://127.1/"},
    };
    for (const Case& c : cases) EXPECT_EQ(Url(c.url).toString(), c.text) << c.url;
    // The parts after a host that grew are where they were.
    const Url grown("http://1:2/a/b?c#d");
    EXPECT_STREQ(grown.host(), "0.0.0.1:2");
    EXPECT_STREQ(grown.path(), "a/b");
    EXPECT_STREQ(grown.query(), "c");
    EXPECT_STREQ(grown.fragment(), "d");
    const Url shrunk("http://0x7f000001./a#d");
    EXPECT_STREQ(shrunk.host(), "127.0.0.1");
    EXPECT_STREQ(shrunk.path(), "a");
    EXPECT_STREQ(shrunk.fragment(), "d");
    EXPECT_EQ(Url::fromRelative("http://127.1./a/b.html", "c.png").toString(), "http://127.0.0.1/a/c.png");
}

// A network scheme's host that must be an IPv4 address (it ends in a number) and is none fails the
// URL, as a browser's, resolved or not; other schemes keep such a host, and names that end otherwise
// stay names.
TEST(Url, AHostEndingInANumberThatIsNoAddressIsInvalid) {
    for (const char* bad : {"http://127.0.0.256/", "https://User@256.0.0.1:8/a", "ws://1.2.3.4.5/", "http://foo.09/",
                            "http://4294967296/", "http://127.0.0.256.:80/x"}) {
        EXPECT_FALSE(Url(bad).valid()) << bad;
        EXPECT_TRUE(Url(bad).hostRefused()) << bad;
    }
    for (const char* good : {"http://127.0.0.1./", "http://1.2.3.4.5x/", "http://foo.0x1g/", "http://[::1]:8/",
                             "larch://127.0.0.256/", "http://127.0.0.1../"}) {
        EXPECT_TRUE(Url(good).valid()) << good;
    }
    EXPECT_FALSE(Url::fromRelative("http://h/a/b.html", "http://127.0.0.256/x").valid());
    EXPECT_FALSE(Url::fromRelative("http://h/a/b.html", "//127.0.0.256/x").valid());
    EXPECT_TRUE(Url::fromRelative("http://127.0.0.1/a/b.html", "c.png").valid());
}

// A network scheme's host takes the form a browser writes, however the page spelt it, and one a
// browser's URL reader fails on fails the URL.
TEST(Url, TheHostIsWrittenAsABrowserWritesIt) {
    struct Case {
        const char* url;
        const char* written;  // null: invalid
    };
    const Case cases[] = {
        {"http://%31%32%37.0.0.1:8/echo", "http://127.0.0.1:8/echo"},
        {"ws://\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x97.0.0.1:8/", "ws://127.0.0.1:8/"},
        {"http://127\xE3\x80\x82" "0.0.1/a?q", "http://127.0.0.1/a?q"},
        {"https://127.0.0.1%2e/", "https://127.0.0.1/"},
        {"http://u@v@127.1:9/", "http://u@v@127.0.0.1:9/"},
        {"http://[::1]:8/a", "http://[::1]:8/a"},
        {"http://[::FFFF:127.0.0.1]/", "http://[::ffff:7f00:1]/"},
        {"larch://%31/a", "larch://%31/a"},
        {"http://[::1:8/echo", nullptr},
        {"ws://[127.0.0.1]:8/", nullptr},
        {"http://[::127.0.0.256]/", nullptr},
        {"http://[::1]x/", nullptr},
        {"http://a%2Fb/", nullptr},
        {"http://%31%32%37.0.0.256/", nullptr},
        {"http://a%zz/", nullptr},
    };
    for (const Case& c : cases) {
        const Url url(c.url);
        EXPECT_EQ(url.valid() ? url.toString() : "<invalid>", c.written ? c.written : "<invalid>") << c.url;
    }
}

// As a browser's reader: a network URL's port is digits up to 65535 and its host is not empty; the
// host is written back without the scheme's default port.
TEST(Url, APortIsANumberUpTo65535AndADefaultOneIsNotWrittenBack) {
    struct Case {
        const char* url;
        const char* host;  // writtenHost(); null: invalid
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/", "127.0.0.1:8080"},
        {"http://127.0.0.1:80/", "127.0.0.1"},
        {"ws://127.0.0.1:80/l", "127.0.0.1"},
        {"wss://127.0.0.1:443/m", "127.0.0.1"},
        {"https://h:0443/", "h"},
        {"wss://h:80/", "h:80"},
        {"http://h:/", "h"},
        {"http://h:65535/", "h:65535"},
        {"http://h:00000000065535/", "h:65535"},
        {"http://h:0/", "h:0"},
        {"http://u:p@H:81/", "u:p@h:81"},
        {"http://[::1]:80/", "[::1]"},
        {"http://127.1/", "127.0.0.1"},
        {"larch://h:xyz/", "h:xyz"},
        {"http://127.0.0.1:65536/", nullptr},
        {"http://127.0.0.1:99999/", nullptr},
        {"http://127.0.0.1:-1/", nullptr},
        {"http://127.0.0.1:0x50/", nullptr},
        {"http://127.0.0.1:8a/", nullptr},
        {"http://[::1]:x/", nullptr},
        {"http://", nullptr},
        {"http://:80/", nullptr},
        {"http://:1/x", nullptr},
        {"http://@:1/x", nullptr},
        {"http://u:p@:1/x", nullptr},
        {"ws://:1/x", nullptr},
        {"ws://?q", nullptr},
    };
    for (const Case& c : cases) {
        const Url url(c.url);
        EXPECT_EQ(url.valid() ? url.writtenHost() : "<invalid>", c.host ? c.host : "<invalid>") << c.url;
    }
}

TEST(Url, DotSegments) {
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"a/./b", "a/b"},
        {"a/.", "a/"},
        {".", ""},
        {"a/b/..", "a/"},
        {"a/..", ""},
        {"../c", "c"},
        {"a/b/../../../c", "c"},
        {"a//b", "a//b"},
        {"a/b/", "a/b/"},
        {"", ""},
        {"..", ""},
        {"a/../../b/./c", "b/c"},
        // Escaped dots are dots, as a browser reads them; other escapes stay as they are.
        {"a/%2e/b", "a/b"},
        {"a/b/%2E%2e/c", "a/c"},
        {"a/b/.%2e/c", "a/c"},
        {"a/b/%2e./c", "a/c"},
        {"%2e%2e/%2e%2e/c", "c"},
        {"a/%2e%2e%2e/b", "a/%2e%2e%2e/b"},
        {"a/%2ex/b", "a/%2ex/b"},
        {"a/%2f../b", "a/%2f../b"},
    };
    for (const auto& c : cases) {
        Url url(std::string("http://h/") + c.path);
        EXPECT_EQ(urlPartOrNone(url.path()), c.expected) << c.path;
    }
    EXPECT_EQ(Url("http://h").path(), nullptr);
    EXPECT_EQ(Url("http://h/").toString(), "http://h/");
}

TEST(Url, LocalPathsAreDecodedOnceAndKeptInsideTheirFolder) {
    struct Case {
        const char* path;
        const char* expected;  // null: refused
    };
    const Case cases[] = {
        {"data/my%20file.json", "data/my file.json"},
        {"data/%E4%B8%AD%e6%96%87.json", "data/\xe4\xb8\xad\xe6\x96\x87.json"},
        {"data/my%2520file.json", "data/my%20file.json"},
        {"100%.json", "100%.json"},
        {"a%zz%4", "a%zz%4"},
        {"%", "%"},
        {"", ""},
        {"data%2f..%2f..%2fsecret", nullptr},
        {"data/..%2F..%2Fsecret", nullptr},
        {"a%2fb", nullptr},
        {"my%00file.json", nullptr},
        {"a/%2e%2e/b", nullptr},
        {"a/%2e/b", nullptr},
        {"..", nullptr},
        {"a/...", "a/..."},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> decoded = decodeLocalPath(c.path);
        if (c.expected) {
            EXPECT_EQ(decoded.value_or("<refused>"), c.expected) << c.path;
        } else {
            EXPECT_FALSE(decoded.has_value()) << c.path << " -> " << decoded.value_or("");
        }
    }
}

TEST(Url, SchemeSyntaxDecidesValidity) {
    for (const char* good : {"larch://x/y", "http://x", "https://x", "data:image/png;base64,AA",
                             "svn+ssh://x", "a.b-c://x"}) {
        EXPECT_TRUE(Url(good).valid()) << good;
    }
    for (const char* bad : {"1http://x", "my_scheme://x", "no colon here", ":x", "-a://x"}) {
        EXPECT_FALSE(Url(bad).valid()) << bad;
    }
    Url invalid("my_scheme://Host/Path?q");
    EXPECT_EQ(invalid.scheme(), nullptr);
    EXPECT_STREQ(invalid.host(), "Host/Path?q");  // the host part stays, the rest is not cut
    EXPECT_EQ(invalid.path(), nullptr);
    EXPECT_EQ(invalid.query(), nullptr);
}

TEST(Url, SchemeWithoutSlashesAndQueryBeforePath) {
    Url mail("mailto:Someone@Example.org");
    EXPECT_STREQ(mail.scheme(), "mailto");
    EXPECT_STREQ(mail.host(), "Someone@example.org");
    Url query("http://h?q/x#f/g");
    EXPECT_STREQ(query.host(), "h");
    EXPECT_EQ(query.path(), nullptr);
    EXPECT_STREQ(query.query(), "q/x");
    EXPECT_STREQ(query.fragment(), "f/g");
}

TEST(Url, ResolvesReferences) {
    struct Case {
        const char* base;
        const char* reference;
        const char* expected;
    };
    const Case cases[] = {
        {"http://h/a/b.html", "c.png", "http://h/a/c.png"},
        {"http://h/a/b.html?q#f", "c.png?v=2#top", "http://h/a/c.png?v=2"},
        {"http://h/a/b.html", "/root/x.js", "http://h/root/x.js"},
        {"https://h/a/b.html", "//cdn.Other/x.js", "https://cdn.other/x.js"},
        {"http://h/a/b/d.html", "../e.png", "http://h/a/e.png"},
        {"http://h/a/b.html", "  HTTPS://X/y", "https://x/y"},
        {"http://h", "x.png", "http://h/x.png"},
        {"http://h/index.html", "./res/../img/a.png", "http://h/img/a.png"},
        // Without a path the reference names the base's own document.
        {"http://host/d/page.html", "", "http://host/d/page.html"},
        {"http://host/d/page.html?q#f", "", "http://host/d/page.html?q"},
        {"http://host/d/page.html?q", "#h", "http://host/d/page.html?q"},
        {"http://host/d/page.html?q", "?only", "http://host/d/page.html?only"},
        {"http://host/d/page.html", "?only#h", "http://host/d/page.html?only"},
        // A backslash is a "/" before the query of a special scheme's URL, and nowhere else.
        {"http://h/a/b.html", "img\\a.png", "http://h/a/img/a.png"},
        {"http://h/a/b/d.html", "..\\bs\\x", "http://h/a/bs/x"},
        {"https://h/a/b.html", "\\\\Other\\x.js", "https://other/x.js"},
        {"http://h/a/b.html", "\\root\\y.js", "http://h/root/y.js"},
        {"http://h/a/b.html", "x.js?p=a\\b#c\\d", "http://h/a/x.js?p=a\\b"},
        {"http://h/a/b.html", "HTTP://o\\p\\q.png", "http://o/p/q.png"},
        {"file:///a/b.html", "img\\a.png", "file:///a/img/a.png"},
        {"game:///a/b.js", "img\\a.png", "game:///a/img\\a.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Url::fromRelative(c.base, c.reference).toString(), c.expected)
            << c.base << " + " << c.reference;
    }
    EXPECT_FALSE(Url::fromRelative("not a url", "x.png").valid());
    EXPECT_EQ(urlPartOrNone(Url::fromRelative("http://host/d/page.html?q#f", "#h").fragment()), "h");
    EXPECT_EQ(urlPartOrNone(Url::fromRelative("http://host/d/page.html#f", "").fragment()), "<none>");
}

TEST(Url, RemoveLastPathSegment) {
    Url url("http://h/game/index.html?x");
    url.removeLastPathSegment();
    EXPECT_EQ(url.toString(), "http://h/game/?x");
    Url flat("http://h/index.html");
    flat.removeLastPathSegment();
    EXPECT_EQ(flat.path(), nullptr);
    EXPECT_EQ(flat.toString(), "http://h/");
}

TEST(Url, CopiesKeepTheirOwnParts) {
    Url original("http://h/a/b?q");
    Url copy = original;
    original.assign("ftp://other/x");
    EXPECT_STREQ(copy.host(), "h");
    EXPECT_STREQ(copy.path(), "a/b");
    EXPECT_STREQ(original.scheme(), "ftp");
}

}  // namespace
}  // namespace larch
