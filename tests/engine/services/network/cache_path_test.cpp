/*
 * Checks how a URL becomes a relative cache path that a file system can hold. Scheme, host and
 * path turn into folders, and a query is appended after a #/ marker, so each URL yields one path
 * with its query and one without. Characters unfit for file names are escaped along the way, and a
 * long query is replaced by its MD5 digest.
 */
#include "engine/services/network/cache_path.h"

#include <gtest/gtest.h>

#include <string>

namespace larch {
namespace {

std::string escaped(const char* text, int mode) {
    std::string out;
    escapeCacheName(text, mode, out);
    return out;
}

TEST(CachePath, EscapingTable) {
    struct Case {
        const char* text;
        int mode;
        const char* expected;
    };
    // An escape is #0 plus the low four bits of the byte: ':' is 0x3A and gives #0A, but so does
    // '*' (0x2A), so names cannot be turned back. Mode 2 keeps '/' as a separator and marks an
    // empty segment with '#'; mode 1 escapes it.
    const Case cases[] = {
        {"cdn:8080", 1, "cdn#0A8080"},
        {"a*b", 1, "a#0Ab"},
        {"a?b", 2, "a#0Fb"},
        {"a/b", 1, "a#0Fb"},
        {"a/b", 2, "a/b"},
        {"a//b", 2, "a/#/b"},
        {"/a", 2, "#/a"},
        {"..x", 2, "#0E.x"},
        {"a./b", 2, "a#0E/b"},
        {"x.", 2, "x#0E"},
        {"a b", 2, "a b"},
        {" a", 2, "#00a"},
        {"a.b", 1, "a.b"},
        {"q\x01\x7F", 1, "q#01#0F"},
        {"\xE4\xB8\xAD", 2, "\xE4\xB8\xAD"},
        {"\"<>|\\", 1, "#02#0C#0E#0C#0C"},
        {"", 1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(escaped(c.text, c.mode), c.expected) << c.text;
    std::string untouched = "keep";
    escapeCacheName(nullptr, 1, untouched);
    EXPECT_EQ(untouched, "keep");
}

TEST(CachePath, ExamplesOfUrls) {
    struct Case {
        const char* url;
        const char* full;
        const char* queryLess;
    };
    // #index stands for a missing file name and #null for an empty query. In the query '/' is
    // escaped, so it adds no folder.
    const Case cases[] = {
        {"http://cdn/res/a.png", "http/cdn/res/a.png", "http/cdn/res/a.png"},
        {"http://cdn", "http/cdn/#index", "http/cdn/#index"},
        {"http://cdn/dir/", "http/cdn/dir/#index", "http/cdn/dir/#index"},
        {"http://cdn/res/a.png?v=1", "http/cdn/res/a.png#/v=1", "http/cdn/res/a.png"},
        {"http://cdn/res/a.png?", "http/cdn/res/a.png#/#null", "http/cdn/res/a.png"},
        {"http://cdn:8080/a", "http/cdn#0A8080/a", "http/cdn#0A8080/a"},
        {"HTTP://CDN/a#frag", "http/cdn/a", "http/cdn/a"},
        {"http://cdn/a?q=a/", "http/cdn/a#/q=a#0F", "http/cdn/a"},
    };
    for (const Case& c : cases) {
        const CachePath path = makeCachePath(Url(c.url));
        EXPECT_EQ(path.full, c.full) << c.url;
        EXPECT_EQ(path.queryLess, c.queryLess) << c.url;
    }
}

TEST(CachePath, LongQueriesBecomeTheirDigest) {
    const std::string query31(31, 'q');
    EXPECT_EQ(makeCachePath(Url("http://h/a?" + query31)).full, "http/h/a#/" + query31);
    // The switch falls between 31 and 32 characters.
    const std::string query32(32, 'q');
    const std::string digest = md5Hex({reinterpret_cast<const uint8_t*>(query32.data()), query32.size()});
    EXPECT_EQ(digest.size(), 32u);
    EXPECT_EQ(makeCachePath(Url("http://h/a?" + query32)).full, "http/h/a#/" + digest);
}

TEST(CachePath, Md5AndPathHelpers) {
    const std::string abc = "abc";
    EXPECT_EQ(md5Hex({reinterpret_cast<const uint8_t*>(abc.data()), abc.size()}), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5Hex({}), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(parentDirectory("http/cdn/game/#index"), "http/cdn/game/");
    EXPECT_EQ(parentDirectory("name"), "");
    EXPECT_EQ(lastPathSegment("a/b/c.png"), "c.png");
    // Without a slash both helpers return an empty string, not the name itself.
    EXPECT_EQ(lastPathSegment("c.png"), "");
}

}  // namespace
}  // namespace larch
