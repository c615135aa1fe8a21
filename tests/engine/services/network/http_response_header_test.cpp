/*
 * Checks the response header list through its whole life: lines go in by addLine or parse, are
 * changed by set and merge, and come out as sidecar text, as JSON, or through typed readers. Names
 * compare without regard to case everywhere, and the first pair of a name is the one read. The
 * readers for cache control, numbers, dates, status text and charset are fed odd input to pin down
 * what they fall back to.
 */
#include "engine/services/network/http_response_header.h"

#include <gtest/gtest.h>

namespace larch {
namespace {

// Blanks around name and value and the line end are trimmed. A line without a colon is dropped,
// while a name with an empty value stays, so four lines give three pairs.
TEST(HttpResponseHeader, LinesParseAndSerialise) {
    HttpResponseHeader headers;
    headers.addLine("  Content-Type :  text/html; charset=gbk \r\n");
    headers.addLine("no colon here");
    headers.addLine("X-Empty:");
    headers.addLine("ETag: \"v1\"");
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(headers.pairs()[0], (HttpResponseHeader::Pair{"Content-Type", "text/html; charset=gbk"}));
    EXPECT_EQ(headers.serialize(), "Content-Type: text/html; charset=gbk\r\nX-Empty: \r\nETag: \"v1\"\r\n");
    EXPECT_EQ(headers.toJson(), R"({"Content-Type":"text/html; charset=gbk","X-Empty":"","ETag":"\"v1\""})");

    // The round trip must give equal pairs; text after the blank line adds none.
    HttpResponseHeader parsed;
    parsed.parse(headers.serialize() + "\r\nTrailing-Without-CR: lost");
    EXPECT_EQ(parsed.pairs(), headers.pairs());
    // parse replaces the earlier pairs instead of adding to them, so an empty text empties the
    // list.
    parsed.parse("");
    EXPECT_TRUE(parsed.empty());
}

TEST(HttpResponseHeader, LookupSetAndMergeIgnoreCase) {
    HttpResponseHeader stored;
    stored.parse("Date: a\r\nETag: old\r\nX-Keep: k\r\nEtag: second\r\n");
    // Both "ETag" and "Etag" match; the earlier one wins.
    EXPECT_EQ(stored.get("etag"), "old");
    EXPECT_EQ(stored.get("X-KEEP"), "k");
    EXPECT_EQ(stored.get("missing"), "");
    HttpResponseHeader mixed;
    mixed.addLine("Pragma: No-Cache");
    // With true as second argument the value comes back in lower case.
    EXPECT_EQ(mixed.get("pragma", true), "no-cache");

    HttpResponseHeader incoming;
    incoming.parse("etag: new\r\nLarch-Save-Time: 5\r\n");
    // merge overwrites the first match where it stands and keeps its spelling, and appends names
    // not yet there. The later duplicate "Etag: second" is left alone.
    stored.merge(incoming);
    EXPECT_EQ(stored.serialize(), "Date: a\r\nETag: new\r\nX-Keep: k\r\nEtag: second\r\nLarch-Save-Time: 5\r\n");
    // nullopt removes a name, and does nothing for one that is absent: five pairs become four.
    stored.set("date", std::nullopt);
    stored.set("absent", std::nullopt);
    EXPECT_EQ(stored.find("Date"), nullptr);
    EXPECT_EQ(stored.size(), 4u);
    // The cache's own values stay in the sidecar and are never handed on with the server's.
    stored.set("larch-response-time", "5");
    // The names starting with "larch-" are left out whatever their case, while "ETag" and "Etag"
    // remain two separate members.
    EXPECT_EQ(stored.toJson(), R"({"ETag":"new","X-Keep":"k","Etag":"second"})");
}

TEST(HttpResponseHeader, CacheControlTable) {
    struct Case {
        const char* value;
        uint32_t flags;
        int64_t maxAge;
    };
    // A directive must match as a whole word, so "no-cachex" sets nothing. A blank after the
    // equals sign is skipped, but one before it costs the number: the flag is set with age 0.
    // Negative ages become 0, and huge ones stop at 2147483647.
    const Case cases[] = {
        {"max-age=60", CacheControl::kMaxAge, 60},
        {"max-age= 60", CacheControl::kMaxAge, 60},
        {"max-age =60", CacheControl::kMaxAge, 0},
        {"max-age", 0, 0},
        {"Max-Age=-5", CacheControl::kMaxAge, 0},
        {"max-age=99999999999", CacheControl::kMaxAge, 2147483647},
        {"public, no-cache", CacheControl::kNoCache, 0},
        {" no-store ,must-revalidate", CacheControl::kNoStore | CacheControl::kMustRevalidate, 0},
        {"no-cachex, private", 0, 0},
        {"public", 0, 0},
    };
    for (const Case& c : cases) {
        const CacheControl control = parseCacheControl(c.value);
        EXPECT_EQ(control.flags, c.flags) << c.value;
        EXPECT_EQ(control.maxAge, c.maxAge) << c.value;
    }

    HttpResponseHeader pragma;
    pragma.parse("Pragma: no-cache\r\n");
    EXPECT_EQ(pragma.getCacheControl().flags, CacheControl::kPragmaNoCache);
    EXPECT_TRUE(pragma.getCacheControl().present);
    HttpResponseHeader both;
    both.parse("Cache-Control: MAX-AGE=3\r\nPragma: no-cache\r\n");
    EXPECT_EQ(both.getCacheControl().flags, CacheControl::kMaxAge);
    EXPECT_FALSE(HttpResponseHeader().getCacheControl().present);
}

TEST(HttpResponseHeader, NumbersAndDates) {
    // Leading blanks are skipped and reading stops at the first character that is no digit. No
    // digits at all give 0, and an overflow stays at the largest value.
    EXPECT_EQ(parseDecimal("  42abc"), 42);
    EXPECT_EQ(parseDecimal("-7"), -7);
    EXPECT_EQ(parseDecimal("x1"), 0);
    EXPECT_EQ(parseDecimal("99999999999999999999999"), INT64_MAX);

    HttpResponseHeader headers;
    headers.parse(
        "Date: Sun, 06 Nov 1994 08:49:37 GMT\r\n"
        "Expires: Sunday, 06-Nov-94 08:49:37 GMT\r\n"
        "Last-Modified: Sun Nov  6 08:49:37 1994\r\n"
        "X-Bad: yesterday-ish\r\n"
        "Larch-Response-Code:  301x\r\n"
        "Larch-Save-Time: 1700000000\r\n");
    // The three spellings of an HTTP date name the same second; a missing date and an unreadable
    // one both give nullopt.
    EXPECT_EQ(headers.getTime("Date"), 784111777);
    EXPECT_EQ(headers.getTime("Expires"), 784111777);
    EXPECT_EQ(headers.getTime("Last-Modified"), 784111777);
    EXPECT_EQ(headers.getTime("X-Bad"), std::nullopt);
    EXPECT_EQ(headers.getTime("Missing"), std::nullopt);
    // The code is read like the numbers above, so "301x" gives 301; without the header it is 200,
    // whereas a missing response time stays nullopt.
    EXPECT_EQ(headers.getResponseCode(), 301);
    EXPECT_EQ(headers.getSaveTime(), 1700000000);
    EXPECT_EQ(headers.getResponseTime(), std::nullopt);
    EXPECT_EQ(HttpResponseHeader().getResponseCode(), 200);
}

// A stored answer's reason phrase comes back from its sidecar as it went in; a copy stored without
// one, or with one its lines cannot hold, reads "OK".
TEST(HttpResponseHeader, TheReasonPhraseKeptWithAStoredAnswer) {
    // An empty phrase differs from none: it comes back empty, not as "OK". A line break would
    // split the stored line, and outer blanks would be trimmed by parse.
    const std::pair<const char*, const char*> cases[] = {
        {"Fine Thing", "Fine Thing"},
        {"", ""},
        {"Caf\u00e9", "Caf\u00e9"},
        {"two\r\nlines", "OK"},
        {" padded ", "OK"},
    };
    for (const auto& [phrase, read] : cases) {
        HttpResponseHeader headers;
        headers.parse("ETag: \"v1\"\r\n");
        headers.setStatusText(phrase);
        HttpResponseHeader stored;
        stored.parse(headers.serialize());
        EXPECT_EQ(stored.getStatusText(), read) << phrase;
        // The phrase travels in the sidecar text but does not show in the JSON.
        EXPECT_EQ(stored.toJson(), R"({"ETag":"\"v1\""})") << phrase;
    }
    HttpResponseHeader older;
    older.parse("ETag: \"v1\"\r\nLarch-Save-Time: 1700000000\r\n");
    EXPECT_EQ(older.getStatusText(), "OK");
}

TEST(HttpResponseHeader, CharsetOfTheContentType) {
    struct Case {
        const char* line;
        const char* charset;
    };
    // The parameter name ignores case and may have blanks around its equals sign; quotes stay part
    // of the result. A longer name such as "charsetx" does not match, nor does a charset on
    // another header.
    const Case cases[] = {
        {"Content-Type: text/html; charset=GBK", "GBK"},
        {"content-type: text/html ; q=1; Charset = \"utf-8\" ", "\"utf-8\""},
        {"Content-Type: text/html", ""},
        {"Content-Type: text/html; charsetx=a", ""},
        {"Other: a; charset=b", ""},
    };
    for (const Case& c : cases) {
        HttpResponseHeader headers;
        headers.addLine(c.line);
        EXPECT_EQ(headers.getCharset(), c.charset) << c.line;
    }
}

}  // namespace
}  // namespace larch
