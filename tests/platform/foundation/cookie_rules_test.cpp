#include "platform/foundation/cookie_file.h"
#include "platform/foundation/cookie_header.h"
#include "platform/foundation/cookie_use.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace platform {
namespace {

// As a browser evicts them: past a host's cap the least recently used cookie of that host goes,
// a cookie sent with a request or set by its answer counting as used, and other hosts keep theirs.
TEST(CookieUse, AHostOverItsCapLosesItsLeastRecentlyUsedCookie) {
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    const std::string later = std::to_string(now + 3600);
    const auto cookie = [&](const std::string& host, const std::string& path, const std::string& name) {
        return host + "\tFALSE\t" + path + "\tFALSE\t" + later + "\t" + name + "\tv";
    };
    std::vector<std::string> stored = {cookie("h.test", "/", "login"), cookie("o.test", "/", "other")};
    for (size_t i = 0; i + 1 < kMaxCookiesPerHost; ++i) stored.push_back(cookie("h.test", "/x", "a" + std::to_string(i)));
    CookieUse use;
    use.load(stored);
    // The login cookie goes with a request to h.test/, whose answer sets one more for /x.
    std::vector<std::string> after = stored;
    after.push_back(cookie("h.test", "/x", "new"));
    const auto kept = use.update(after, "http://h.test/page", now);
    ASSERT_EQ(kept.dropped.size(), 1u);
    EXPECT_EQ(kept.dropped[0], cookie("h.test", "/x", "a0"));
    ASSERT_EQ(kept.lines.size(), kMaxCookiesPerHost + 1);
    // Least recently used first: the other host's, the unsent ones, the login sent, the new one.
    EXPECT_EQ(kept.lines.front(), cookie("o.test", "/", "other"));
    EXPECT_EQ(kept.lines[kept.lines.size() - 2], cookie("h.test", "/", "login"));
    EXPECT_EQ(kept.lines.back(), cookie("h.test", "/x", "new"));
    // A value changed by a server counts as used too.
    after = kept.lines;
    after[0] = cookie("o.test", "/", "other") + "2";
    after.push_back(cookie("h.test", "/x", "newer"));
    const auto again = use.update(after, "http://o.test/", now);
    ASSERT_EQ(again.dropped.size(), 1u);
    EXPECT_EQ(again.dropped[0], cookie("h.test", "/x", "a1"));
}

// A cookie goes with a request to its host (and the host's subdomains when it says so), on its
// path and below, to https only when secure, and not once expired.
TEST(CookieUse, ACookieGoesWhereABrowserSendsIt) {
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    const std::string later = std::to_string(now + 3600);
    const auto line = [&](const std::string& domain, const char* sub, const std::string& path, const char* secure,
                          const std::string& expiry) {
        return domain + "\t" + sub + "\t" + path + "\t" + secure + "\t" + expiry + "\tn\tv";
    };
    struct Case {
        std::string line;
        const char* url;
        bool goes;
    };
    const Case cases[] = {
        {line("h.test", "FALSE", "/", "FALSE", later), "http://h.test/a?q", true},
        {line("h.test", "FALSE", "/", "FALSE", later), "http://H.TEST:8080", true},
        {line("h.test", "FALSE", "/", "FALSE", later), "http://sub.h.test/", false},
        {line(".h.test", "TRUE", "/", "FALSE", later), "http://sub.h.test/", true},
        {line(".h.test", "TRUE", "/", "FALSE", later), "http://xh.test/", false},
        {line("h.test", "FALSE", "/a", "FALSE", later), "http://h.test/a/b", true},
        {line("h.test", "FALSE", "/a", "FALSE", later), "http://h.test/ab", false},
        {line("h.test", "FALSE", "/a/", "FALSE", later), "http://h.test/a/b", true},
        {line("h.test", "FALSE", "/", "TRUE", later), "http://h.test/", false},
        {line("h.test", "FALSE", "/", "TRUE", later), "https://h.test/", true},
        {line("h.test", "FALSE", "/", "FALSE", std::to_string(now - 1)), "http://h.test/", false},
        {line("h.test", "FALSE", "/", "FALSE", "0"), "http://h.test/", true},
        {"#HttpOnly_" + line("h.test", "FALSE", "/", "FALSE", later), "http://h.test/", true},
        {"# comment", "http://h.test/", false},
        // An address written in any form a URL allows is the one address.
        {line("127.0.0.1", "FALSE", "/", "FALSE", later), "http://127.1/", true},
        {line("127.0.0.1", "FALSE", "/", "FALSE", later), "http://0x7f.0.0.1:8/", true},
        {line("127.0.0.1", "FALSE", "/", "FALSE", later), "http://2130706433/", true},
        {line("127.0.0.1", "FALSE", "/", "FALSE", later), "http://0177.0.0.01./", true},
        {line("127.0.0.1", "FALSE", "/", "FALSE", later), "http://127.0.0.1.h.test/", false},
        {line("127.0.0.1", "FALSE", "/", "FALSE", later), "http://127.0.0.256/", false},
    };
    for (const Case& c : cases) EXPECT_EQ(cookieGoesTo(c.line, c.url, now), c.goes) << c.line << " to " << c.url;
}

// The file is the server's words: only well-formed, unexpired, lasting lines are read back, at most
// kMaxKeptCookies of them, and a file over the cap is not read at all.
TEST(CookieFile, OnlyLastingCookiesWithinTheCapsAreKept) {
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    const std::string later = std::to_string(now + 3600);
    const std::vector<std::string> lines = {
        "127.0.0.1\tFALSE\t/\tFALSE\t" + later + "\tkept\t1",
        "#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t" + later + "\tonly\t2",
        "127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\t3",
        "127.0.0.1\tFALSE\t/\tFALSE\t" + std::to_string(now - 1) + "\texpired\t4",
        "127.0.0.1\tFALSE\t/\tFALSE\t12x\tbad\t5",
        "# a comment",
        "too\tfew\tfields",
        "127.0.0.1\tFALSE\t/\tFALSE\t" + later + "\tlong\t" + std::string(kMaxCookieLine, 'v'),
    };
    const auto kept = lastingCookies(lines, now);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_TRUE(kept[0].ends_with("kept\t1"));
    EXPECT_TRUE(kept[1].ends_with("only\t2"));

    std::vector<std::string> many;
    for (size_t i = 0; i < kMaxKeptCookies + 50; ++i) many.push_back("h\tFALSE\t/\tFALSE\t" + later + "\tn" + std::to_string(i) + "\tv");
    larch::testing::TempFolder folder("cookies");
    ASSERT_TRUE(writeCookieFile(folder.file("c"), many, now));
    const auto read = readCookieFile(folder.file("c"), now);
    ASSERT_EQ(read.size(), kMaxKeptCookies);
    EXPECT_TRUE(read.back().ends_with("\tn" + std::to_string(kMaxKeptCookies + 49) + "\tv"));

    // Big cookies up to the count cap would pass the file cap: the newest that fit are written, and
    // read back, where an over-cap file would lose them all.
    std::vector<std::string> big;
    for (size_t i = 0; i < 140; ++i)
        big.push_back("h\tFALSE\t/\tFALSE\t" + later + "\tb" + std::to_string(i) + "\t" + std::string(3900, 'v'));
    ASSERT_TRUE(writeCookieFile(folder.file("b"), big, now));
    const auto readBig = readCookieFile(folder.file("b"), now);
    ASSERT_FALSE(readBig.empty());
    EXPECT_GT(readBig.size(), 100u);
    EXPECT_TRUE(readBig.back().find("\tb139\t") != std::string::npos);

    std::ofstream(folder.file("big"), std::ios::binary) << many[0] + "\n" + std::string(kMaxCookieFile, '#');
    EXPECT_TRUE(readCookieFile(folder.file("big"), now).empty());
    EXPECT_TRUE(readCookieFile(folder.file("missing"), now).empty());
}

// As a browser reads a Set-Cookie header of an answer to http://a.h.test/dir/page.
TEST(CookieHeader, ASetCookieHeaderIsReadAsABrowserReadsIt) {
    const int64_t now = 1'000'000'000;
    const std::string url = "http://a.h.test/dir/page?q=1";
    struct Case {
        std::string header;
        std::string line;  // empty: refused
    };
    const Case cases[] = {
        {"n=v", "a.h.test\tFALSE\t/dir\tFALSE\t0\tn\tv"},
        {" n = v w ; Path=/x", "a.h.test\tFALSE\t/x\tFALSE\t0\tn\tv w"},
        {"n=; path=relative", "a.h.test\tFALSE\t/dir\tFALSE\t0\tn\t"},
        {"n=v; Domain=.H.test; Secure; HttpOnly", ""},
        {"n=v; Domain=.H.test; HttpOnly", "#HttpOnly_.h.test\tTRUE\t/dir\tFALSE\t0\tn\tv"},
        {"n=v; domain=a.h.test", ".a.h.test\tTRUE\t/dir\tFALSE\t0\tn\tv"},
        {"n=v; Domain=other.test", ""},
        {"n=v; Domain=test", ""},
        {"n=v; Domain=b.a.h.test", ""},
        {"n=v; Max-Age=60; Expires=Wed, 01 Jan 2200 00:00:00 GMT", "a.h.test\tFALSE\t/dir\tFALSE\t1000000060\tn\tv"},
        {"n=v; Expires=Wed, 01 Jan 2200 00:00:00 GMT", "a.h.test\tFALSE\t/dir\tFALSE\t7258118400\tn\tv"},
        // An Expires that is no date is ignored, so an earlier one stands (RFC 6265, 5.2.1 and 5.3).
        {"n=v; Expires=Wed, 01 Jan 2200 00:00:00 GMT; Expires=soon", "a.h.test\tFALSE\t/dir\tFALSE\t7258118400\tn\tv"},
        {"n=v; Expires=soon; Expires=Wed, 01 Jan 2200 00:00:00 GMT", "a.h.test\tFALSE\t/dir\tFALSE\t7258118400\tn\tv"},
        {"n=v; Max-Age=0", "a.h.test\tFALSE\t/dir\tFALSE\t1\tn\tv"},
        {"n=v; Max-Age=-5", "a.h.test\tFALSE\t/dir\tFALSE\t1\tn\tv"},
        {"n=v; Max-Age=soon", "a.h.test\tFALSE\t/dir\tFALSE\t0\tn\tv"},
        {"n=v; Max-Age=99999999999999999999", "a.h.test\tFALSE\t/dir\tFALSE\t9223372036854775807\tn\tv"},
        {"__Secure-n=v", ""},
        {"__SECURE-n=v", ""},
        {"__host-n=v", ""},
        // A pair without a name is a nameless cookie's value, unless it would read as a prefixed name...
        {"novalue", "a.h.test\tFALSE\t/dir\tFALSE\t0\t\tnovalue"},
        {"=v", "a.h.test\tFALSE\t/dir\tFALSE\t0\t\tv"},
        {"  = v w ; Path=/", "a.h.test\tFALSE\t/\tFALSE\t0\t\tv w"},
        {"=", ""},
        {" ; Path=/", ""},
        {"__Host-n", ""},
        {"=__SECURE-n=v", ""},
        // ... or as a cookie of the name before its '='; a named value may hold '='.
        {"==x", ""},
        {"=a=b; Path=/", ""},
        {"n==v", "a.h.test\tFALSE\t/dir\tFALSE\t0\tn\t=v"},
        {"n=v\tw", ""},
        {"n=" + std::string(4095, 'v'), "a.h.test\tFALSE\t/dir\tFALSE\t0\tn\t" + std::string(4095, 'v')},
        {"n=" + std::string(4096, 'v'), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(cookieLineOf(c.header, url, now), c.line) << c.header.substr(0, 80);
    // An address names only itself; loopback and https take secure cookies.
    EXPECT_EQ(cookieLineOf("n=v; Domain=127.0.0.1", "http://127.0.0.1:8/", now), "127.0.0.1\tFALSE\t/\tFALSE\t0\tn\tv");
    EXPECT_EQ(cookieLineOf("n=v; Domain=0.0.1", "http://127.0.0.1/", now), "");
    EXPECT_EQ(cookieLineOf("__Host-n=v; Secure; Path=/", "https://h.test/a/b", now), "h.test\tFALSE\t/\tTRUE\t0\t__Host-n\tv");
    EXPECT_EQ(cookieLineOf("__Host-n=v; Secure", "https://h.test/a/b", now), "");
    EXPECT_EQ(cookieLineOf("__hOST-n=v; Secure; Path=/", "https://h.test/a/b", now), "h.test\tFALSE\t/\tTRUE\t0\t__hOST-n\tv");
    EXPECT_EQ(cookieLineOf("n=v; Secure", "http://127.0.0.1/", now), "127.0.0.1\tFALSE\t/\tTRUE\t0\tn\tv");
}

struct CookieCase {
    std::string header;
    std::string url;
    std::string line;  // empty: refused
};

void expectCookieLines(std::span<const CookieCase> cases) {
    for (const CookieCase& c : cases)
        EXPECT_EQ(cookieLineOf(c.header, c.url, 1'000'000'000), c.line) << c.header.substr(0, 80) << " " << c.url;
}

// A Domain naming a public suffix would hand the cookie to every site under it; a host that is
// itself one keeps host-only cookies.
TEST(CookieHeader, APublicSuffixIsNoCookieDomain) {
    const CookieCase cases[] = {
        {"n=v; Domain=co.uk", "http://a.b.example.co.uk/", ""},
        {"n=v; Domain=.co.uk", "http://a.b.example.co.uk/", ""},
        {"n=v; Domain=uk", "http://a.b.example.co.uk/", ""},
        {"n=v; Domain=github.io", "http://me.github.io/", ""},
        {"n=v; Domain=example.co.uk", "http://a.b.example.co.uk/", ".example.co.uk\tTRUE\t/\tFALSE\t0\tn\tv"},
        {"n=v; Domain=co.uk", "http://co.uk/", "co.uk\tFALSE\t/\tFALSE\t0\tn\tv"},
    };
    expectCookieLines(cases);
}

// Years under 100 read 70-99 as 19xx and 00-69 as 20xx, written with two digits or three, so
// "01-Jan-70" and "01-Jan-070" delete.
TEST(CookieHeader, TwoDigitYearsAreReadAsABrowserReadsThem) {
    const CookieCase cases[] = {
        {"n=v; Expires=Thursday, 01-Jan-70 00:00:01 GMT", "http://h.test/", "h.test\tFALSE\t/\tFALSE\t1\tn\tv"},
        {"n=v; Expires=Fri, 02-Jan-70 00:00:00 GMT", "http://h.test/", "h.test\tFALSE\t/\tFALSE\t86400\tn\tv"},
        {"n=v; Expires=Sun, 01 Jan 99 00:00:00 GMT", "http://h.test/", "h.test\tFALSE\t/\tFALSE\t915148800\tn\tv"},
        {"n=v; Expires=Sun, 01-Jan-69 00:00:00 GMT", "http://h.test/", "h.test\tFALSE\t/\tFALSE\t3124224000\tn\tv"},
        {"n=v; Expires=Thu, 01-Jan-2070 00:00:00 GMT", "http://h.test/", "h.test\tFALSE\t/\tFALSE\t3155760000\tn\tv"},
        {"n=v; Expires=01-Jan-070 00:00:00 GMT", "http://h.test/", "h.test\tFALSE\t/\tFALSE\t1\tn\tv"},
        {"n=v; Expires=Fri, 01-Jan-099 00:00:00 GMT", "http://h.test/", "h.test\tFALSE\t/\tFALSE\t915148800\tn\tv"},
        {"n=v; Expires=01-Jan-069 00:00:00 GMT", "http://h.test/", "h.test\tFALSE\t/\tFALSE\t3124224000\tn\tv"},
    };
    expectCookieLines(cases);
}

// Expires is read token by token as a browser reads it: a date missing its time, day, month or
// year, or naming a day, hour or second that does not exist, is no date and the cookie lasts the
// session; years before 1601 have long passed.
TEST(CookieHeader, ExpiresDatesAreReadAsABrowserReadsThem) {
    const auto line = [](int64_t expiry) { return "h.test\tFALSE\t/\tFALSE\t" + std::to_string(expiry) + "\tn\tv"; };
    const std::pair<std::string, int64_t> dates[] = {
        {"Thu, 01 Jan 1970", 0},
        {"Thu, 01 Jan 0070 00:00:00 GMT", 1},
        {"Thu, 01 Jan 100 00:00:00 GMT", 1},
        {"Thu, 01 Jan 999 00:00:00 GMT", 1},
        {"01 Jan 0069 00:00:00", 3124224000},
        {"Thu, 29 Feb 2001 00:00:00 GMT", 0},
        {"Thu, 32 Jan 2001 00:00:00 GMT", 0},
        {"Thu, 01 Jan 2001 23:59:60 GMT", 0},
        {"01x Jan 2001 00:00:00", 0},
        {"01 Jan 2001x 00:00:00", 0},
        {"01 Jan 2001 00:00:0x", 0},
        {"01 Jan 2001 1:2", 0},
        {"01 Ja 2001 00:00:00", 0},
        {"01 Jan 123456 00:00:00", 0},
        {"01 Jan 2001 99:00:00 00:00:00", 0},
        {"00:00:00 2001 Jan 01", 978307200},
        {"01 January 2001 0000:00:00 PST", 978307200},
        {"Sun Nov  6 08:49:37 1994", 784111777},
        {"Mayday 01 2001 00:00:00 12 Jun", 988675200},
        {"01 Jan 99999 00:00:00", 253370764800},
    };
    std::vector<CookieCase> cases;
    for (const auto& [date, expiry] : dates) cases.push_back({"n=v; Expires=" + date, "http://h.test/", line(expiry)});
    expectCookieLines(cases);
}

// A Path longer than a browser keeps is ignored: the cookie takes the default path.
TEST(CookieHeader, AnOverlongPathIsIgnored) {
    const CookieCase cases[] = {
        {"n=v; Path=/" + std::string(1023, 'p'), "http://h.test/e/x",
         "h.test\tFALSE\t/" + std::string(1023, 'p') + "\tFALSE\t0\tn\tv"},
        {"n=v; Path=/" + std::string(1024, 'p'), "http://h.test/e/x", "h.test\tFALSE\t/e\tFALSE\t0\tn\tv"},
    };
    expectCookieLines(cases);
}

// Every loopback host is trusted as https is: secure cookies are kept and sent over http.
TEST(CookieHeader, EveryLoopbackHostKeepsSecureCookies) {
    const CookieCase cases[] = {
        {"n=v; Secure", "http://127.0.0.2:8/", "127.0.0.2\tFALSE\t/\tTRUE\t0\tn\tv"},
        {"n=v; Secure", "http://127.255.0.9/", "127.255.0.9\tFALSE\t/\tTRUE\t0\tn\tv"},
        {"n=v; Secure", "http://a.localhost/", "a.localhost\tFALSE\t/\tTRUE\t0\tn\tv"},
        {"n=v; Secure", "http://[::1]:8/", "[::1]\tFALSE\t/\tTRUE\t0\tn\tv"},
        {"n=v; Secure", "http://128.0.0.1/", ""},
        {"n=v; Secure", "http://127.0.0.1.evil.test/", ""},
        {"n=v; Secure", "http://127.0.0.256/", ""},
        {"n=v; Secure", "http://localhost.evil.test/", ""},
        {"n=v; Secure", "http://127.1/", "127.0.0.1\tFALSE\t/\tTRUE\t0\tn\tv"},
        {"n=v; Secure", "http://0x7F.0.0.1/", "127.0.0.1\tFALSE\t/\tTRUE\t0\tn\tv"},
    };
    expectCookieLines(cases);
    const int64_t now = 1'000'000'000;
    EXPECT_EQ(cookieHeaderFor({"a.localhost\tFALSE\t/\tTRUE\t0\tn\tv"}, "http://a.localhost/x", now), "n=v");
    EXPECT_EQ(cookieHeaderFor({"127.0.0.2\tFALSE\t/\tTRUE\t0\tn\tv"}, "http://127.0.0.2/", now), "n=v");
}

// The Cookie header carries what goes to the URL, longer paths first; past its bound the longest
// cookies are left out, never the short ones.
TEST(CookieHeader, TheHeaderHoldsWhatAppliesWithinItsBound) {
    const int64_t now = 1'000'000'000;
    const auto line = [](const std::string& path, const std::string& name, size_t size) {
        return "h.test\tFALSE\t" + path + "\tFALSE\t0\t" + name + "\t" + std::string(size, 'v');
    };
    const std::vector<std::string> lines = {line("/", "root", 1), line("/a/b", "deep", 1), line("/x", "other", 1),
                                            line("/a", "mid", 1)};
    EXPECT_EQ(cookieHeaderFor(lines, "http://h.test/a/b/c", now), "deep=v; mid=v; root=v");
    EXPECT_EQ(cookieHeaderFor(lines, "http://elsewhere.test/a/b/c", now), "");

    std::vector<std::string> big = {line("/", "login", 1)};
    const size_t many = kMaxCookieHeader / kMaxCookieNameValue + 20;
    for (size_t i = 0; i < many; ++i) big.push_back(line("/", "b" + std::to_string(i), kMaxCookieNameValue - 8));
    big.push_back(line("/", "last", 1));
    const std::string header = cookieHeaderFor(big, "http://h.test/", now);
    EXPECT_LE(header.size(), kMaxCookieHeader);
    EXPECT_TRUE(header.starts_with("login=v; b0=")) << header.substr(0, 40);
    EXPECT_TRUE(header.ends_with("; last=v"));
    EXPECT_GT(header.size(), kMaxCookieHeader - kMaxCookieNameValue);
}

}  // namespace
}  // namespace platform
