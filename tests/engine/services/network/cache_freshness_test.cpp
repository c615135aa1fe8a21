/*
 * Checks when a stored response body may be reused without asking the server, and how the headers
 * kept beside it are merged and read back. A test writes the header sidecar by hand, moves a fake
 * clock and asks the locator, so the result follows from the header text and the chosen time.
 * Together the cases fix an order of decision: a stored permanent redirect wins over no-cache,
 * no-cache wins over max-age, and an ETag settles what no age rule decided.
 */
#include "engine/core/platform_files.h"
#include "engine/services/network/http_response_header.h"
#include "engine/services/network/resource_locator.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

namespace larch {
namespace {

constexpr int64_t kDay = 86400;

class CacheFreshnessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(!folder.valid());
        body = folder.file("body");
        ASSERT_TRUE(IOSPlatform::writeFile(body, "b", 1));
        locator.setGameUrl("http://cdn/game/index.html");
        // The lambda reads now at each call, so a test moves time by assigning the field.
        locator.setClock([this] { return now; });
    }
    // The sidecar is found by name: the body's path plus #header. A second store replaces the
    // first, which the tests with several cases rely on.
    void store(const std::string& sidecar) {
        ASSERT_TRUE(IOSPlatform::writeFile(body + "#header", sidecar.data(), sidecar.size()));
    }
    bool freshAt(int64_t when) {
        now = when;
        return locator.isFresh(body);
    }
    void setModificationTime(int64_t seconds) {
        utimbuf times{static_cast<time_t>(seconds), static_cast<time_t>(seconds)};
        ASSERT_EQ(::utime(body.c_str(), &times), 0);
    }

    larch::testing::TempFolder folder{"network"};
    std::string body;
    ResourceLocator locator{0};
    int64_t now = 0;
};

TEST_F(CacheFreshnessTest, MaxAgeCountsFromTheSaveTime) {
    store("Cache-Control: max-age=60\r\nLarch-Save-Time: 1000\r\n");
    EXPECT_TRUE(freshAt(1000));
    // The limit is inclusive: 1000 + 60 = 1060 is still fresh.
    EXPECT_TRUE(freshAt(1060));
    EXPECT_FALSE(freshAt(1061));
}

TEST_F(CacheFreshnessTest, MaxAgeWithoutASaveTimeCountsFromTheBodyFile) {
    // A save time of 0 counts as absent, so the 60 seconds run from the body's modification time,
    // up to 5000 + 60 = 5060.
    store("Cache-Control: max-age=60\r\nLarch-Save-Time: 0\r\n");
    setModificationTime(5000);
    EXPECT_TRUE(freshAt(5060));
    EXPECT_FALSE(freshAt(5061));
}

TEST_F(CacheFreshnessTest, DirectivesThatForbidAStoredCopy) {
    // The last sidecar is one second old out of 100 when asked at 2, so it is no-cache that makes
    // it stale, not its age.
    for (const char* sidecar : {"Pragma: no-cache\r\nETag: x\r\n", "Cache-Control: no-store\r\nETag: x\r\n",
                                "Cache-Control: no-cache, max-age=100\r\nLarch-Save-Time: 1\r\n"}) {
        store(sidecar);
        EXPECT_FALSE(freshAt(2)) << sidecar;
    }
}

TEST_F(CacheFreshnessTest, ETagDecidesWhenNothingElseDoes) {
    store("ETag: \"a\"\r\nCache-Control: public\r\n");
    EXPECT_TRUE(freshAt(1'000'000));
    store("ETag: \"a\"\r\n");
    EXPECT_FALSE(freshAt(1'000'000));  // no cache-control, pragma or last-modified
    store("Cache-Control: public\r\n");
    EXPECT_FALSE(freshAt(1'000'000));
}

TEST_F(CacheFreshnessTest, LastModifiedGivesATenthOfTheAge) {
    // Date and Last-Modified one hundred days apart: fresh for ten days after the save.
    store("Date: Fri, 12 Apr 2024 00:00:00 GMT\r\n"
          "Last-Modified: Wed, 03 Jan 2024 00:00:00 GMT\r\n"
          "ETag: \"e\"\r\n"
          "Larch-Save-Time: 2000000000\r\n");
    // A tenth of 100 days is 10 days, 864000 seconds, counted from the save time. One second later
    // the ETag does not rescue the copy: once this rule applies, its answer is final.
    EXPECT_TRUE(freshAt(2000000000 + 10 * kDay));
    EXPECT_FALSE(freshAt(2000000000 + 10 * kDay + 1));
    // must-revalidate skips the heuristic; the ETag then decides.
    store("Date: Thu, 11 Apr 2024 00:00:00 GMT\r\n"
          "Last-Modified: Wed, 03 Jan 2024 00:00:00 GMT\r\n"
          "Cache-Control: must-revalidate\r\nETag: \"e\"\r\nLarch-Save-Time: 1\r\n");
    EXPECT_TRUE(freshAt(2000000000));
}

TEST_F(CacheFreshnessTest, ExpiresAgainstDateOrTheResponseTime) {
    store("Date: Thu, 11 Apr 2024 00:00:00 GMT\r\nExpires: Fri, 12 Apr 2024 00:00:00 GMT\r\n");
    EXPECT_TRUE(freshAt(4'000'000'000));  // compared with Date, not with now
    store("Date: Thu, 11 Apr 2024 00:00:00 GMT\r\nExpires: Thu, 11 Apr 2024 00:00:00 GMT\r\nETag: x\r\n");
    EXPECT_FALSE(freshAt(0));
    // 1712880000 is 12 Apr 2024 00:00:00 GMT, one second before Expires. With no Date header, the
    // response time takes its place.
    store("Larch-Response-Time: 1712880000\r\nExpires: Fri, 12 Apr 2024 00:00:01 GMT\r\n");
    EXPECT_TRUE(freshAt(0));
    store("Date: garbage\r\nExpires: Thu, 01 Jan 1970 00:00:01 GMT\r\n");
    EXPECT_TRUE(freshAt(0));  // no usable date counts as 0
}

TEST_F(CacheFreshnessTest, StoredPermanentRedirectHandsBackItsTarget) {
    // The redirect is honoured despite no-cache, and its Location overwrites whatever the caller's
    // string held.
    store("Larch-Response-Code: 301\r\nLocation: http://cdn/new.png\r\nPragma: no-cache\r\n");
    std::string target = "stale";
    EXPECT_TRUE(locator.isFresh(body, &target));
    EXPECT_EQ(target, "http://cdn/new.png");
}

TEST_F(CacheFreshnessTest, NeverFreshWithoutBaseUrlSidecarOrInModeOne) {
    store("Cache-Control: max-age=60\r\nLarch-Save-Time: 1000\r\n");
    ResourceLocator noBase(0);
    EXPECT_FALSE(noBase.isFresh(body));
    ResourceLocator modeOne(1);
    modeOne.setGameUrl("http://cdn/game/index.html");
    EXPECT_FALSE(modeOne.isFresh(body));
    EXPECT_FALSE(locator.isFresh(""));
    EXPECT_FALSE(locator.isFresh(folder.file("missing")));
}

TEST_F(CacheFreshnessTest, SavingMergesOnlyForCacheableStatuses) {
    HttpResponseHeader first;
    first.parse("ETag: one\r\nX-Old: kept\r\nLarch-Response-Code: 301\r\n");
    locator.saveHeaders(body, first, 301);
    HttpResponseHeader second;
    second.parse("ETag: two\r\nX-New: n\r\n");
    // A 200 merges by name: ETag changes in place, X-Old survives and X-New goes to the end. The
    // status passed in does not replace the stored Larch-Response-Code.
    locator.saveHeaders(body, second, 200);
    EXPECT_EQ(ResourceLocator::readStoredHeaders(body).serialize(),
              "ETag: two\r\nX-Old: kept\r\nLarch-Response-Code: 301\r\nX-New: n\r\n");

    HttpResponseHeader error;
    error.parse("ETag: broken\r\n");
    locator.saveHeaders(body, error, 404);
    EXPECT_EQ(ResourceLocator::readStoredHeaders(body).get("ETag"), "two");
    locator.saveHeaders("", error, 200);  // nothing to do

    // A 304 also renews the body's modification time, which is where max-age counts from when
    // there is no save time.
    setModificationTime(1000);
    locator.saveHeaders(body, second, 304);
    EXPECT_GT(IOSPlatform::getModificationTime(body), 1000);
}

TEST_F(CacheFreshnessTest, ValidatorsKeepTheStoredTextAfterTheColon) {
    // Header names match in any case, but the value is kept raw, so the space after the first
    // colon stays in lastModified.
    store("Last-Modified: Wed, 03 Jan 2024 00:00:00 GMT\r\nETAG:\"abc\"\r\n");
    const CacheValidators validators = ResourceLocator::readValidators(body);
    EXPECT_EQ(validators.lastModified, " Wed, 03 Jan 2024 00:00:00 GMT");
    EXPECT_EQ(validators.etag, "\"abc\"");
    EXPECT_EQ(ResourceLocator::readValidators("relative/body").etag, "");
    EXPECT_EQ(ResourceLocator::readValidators(folder.file("missing")).etag, "");
}

}  // namespace
}  // namespace larch
