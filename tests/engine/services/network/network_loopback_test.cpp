/*
 * Runs the network layer against an HTTP server on the loopback interface and checks what
 * listeners hear and which files remain. The fixture registers the routes, a case sends requests
 * through request or requestSync, and a recording listener turns the callbacks into text lines: a
 * "header" line, then a final "success", "data", "error" or "timeout" line. Asynchronous requests
 * report while the case pumps the task queue; synchronous ones have reported by the time the call
 * returns. Cache files and the test clock `now` outlive a Network, so a second makeNetwork stands
 * for a reloaded context that starts from the disk, and `hits` tells whether the server was asked.
 */
#include "tests/engine/services/network/network_test_support.h"

#include "engine/services/network/http_response_header.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <atomic>

namespace larch {
namespace {

// Holds the routes and what their handlers record. The handlers run on the server's own threads,
// so a case looks at the recorded values after its request has ended.
class NetworkRequestTest : public NetworkLoopbackTest {
protected:
    void SetUp() override {
        NetworkLoopbackTest::SetUp();
        auto& s = http.server();
        s.Get("/game/a.json", [this](const httplib::Request&, httplib::Response& response) {
            ++hits;
            response.set_header("Cache-Control", "max-age=60");
            response.set_content(R"({"a":1})", "application/json; charset=utf-8");
        });
        // Answers 304 once the client sends the ETag back. X-Kind goes out with the full answer
        // and not with the 304, so finding it after a revalidation proves that the header came
        // from the stored copy.
        s.Get("/game/etag.txt", [this](const httplib::Request& request, httplib::Response& response) {
            ++hits;
            ifNoneMatch = request.get_header_value("If-None-Match");
            response.set_header("ETag", "\"v1\"");
            response.set_header("Cache-Control", "no-cache");
            if (ifNoneMatch == "\"v1\"") {
                response.status = 304;
                return;
            }
            response.set_header("X-Kind", "first answer");
            response.set_content("version one", "text/plain");
        });
        s.Get("/game/flaky.txt", [this](const httplib::Request&, httplib::Response& response) {
            ++hits;
            response.set_header("Cache-Control", "no-cache");
            response.set_header("ETag", "\"f\"");
            // The counter has already been raised here: the first request sees 1 and gets the good
            // body, later ones get the 500.
            if (hits > 1) {
                response.status = 500;
                response.set_content("server broke", "text/plain");
                return;
            }
            response.set_content("good body", "text/plain");
        });
        // Answers with the statuses of `answers` in turn: 304 when the copy's ETag comes back.
        s.Get("/game/recovering.txt", [this](const httplib::Request& request, httplib::Response& response) {
            // Post-increment, so the first request takes answers[0]. Requests beyond the end of
            // the list get 200.
            const int turn = hits++;
            response.set_header("Cache-Control", "no-cache");
            response.set_header("ETag", "\"r\"");
            response.status = turn < static_cast<int>(answers.size()) ? answers[static_cast<size_t>(turn)] : 200;
            // A 304 makes sense just for a client that holds the copy, so one without the matching
            // ETag gets the full body instead.
            if (response.status == 304 && request.get_header_value("If-None-Match") != "\"r\"") response.status = 200;
            if (response.status != 304)
                response.set_content(response.status == 200 ? "good body" : "server broke", "text/plain");
        });
        s.Get("/game/slow.txt", [this](const httplib::Request&, httplib::Response& response) {
            ++hits;
            // Well past the 200 ms limit that one of two simultaneous requests sets itself, yet
            // short enough for the other to finish.
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            response.set_content("slow body", "text/plain");
        });
        s.Get("/game/forged.txt", [this](const httplib::Request&, httplib::Response& response) {
            ++hits;
            // Names the engine uses in its own sidecars, with values that would make the copy look
            // stored far in the future and permanently redirected.
            response.set_header("Larch-Save-Time", "99999999999");
            response.set_header("Larch-Response-Code", "301");
            response.set_header("Cache-Control", "max-age=10");
            response.set_content("forged", "text/plain");
        });
        // A name sent twice, and a value with a byte that is not UTF-8 (Latin-1 "caf\xE9").
        s.Get("/game/headers.txt", [](const httplib::Request&, httplib::Response& response) {
            // Put straight into the header multimap, which can hold one name twice; the two
            // spellings differ so that a case can tell which one is kept.
            response.headers.emplace("X-Dup", "one");
            response.headers.emplace("x-dup", "two");
            response.headers.emplace("X-Latin", "caf\xE9");
            response.headers.emplace("X-Utf8", "caf\xC3\xA9");
            response.set_content("ok", "text/plain");
        });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("nope", "text/plain");
        });
        for (int code : {301, 302, 303}) {
            s.Get("/r" + std::to_string(code), [code](const httplib::Request&, httplib::Response& response) {
                response.status = code;
                // Relative on purpose: from /r301 the ".." cannot climb above the root, so the
                // target becomes /game/a.json?from=301. The query tells the three targets apart.
                response.set_header("Location", "../game/a.json?from=" + std::to_string(code));
            });
        }
        s.Get("/loop", [this](const httplib::Request&, httplib::Response& response) {
            ++hits;
            response.status = 302;
            // Resolved against /loop this is /loop again, so the chain has no end of its own.
            response.set_header("Location", "loop");
        });
        // A count polled by a page: no Cache-Control, Expires, Last-Modified or ETag.
        s.Get("/game/poll.txt", [this](const httplib::Request&, httplib::Response& response) {
            // Counts from 1, so the body itself says which request it answered: "n=2" can come
            // from the second one alone.
            response.set_content("n=" + std::to_string(++hits), "text/plain");
        });
        // Redirects of every kind to /seen, which answers with the method, body and type it got.
        for (int code : {301, 302, 303, 307, 308}) {
            const auto redirect = [code](const httplib::Request&, httplib::Response& response) {
                response.status = code;
                response.set_header("Location", "/seen");
            };
            const std::string path = "/to" + std::to_string(code);
            s.Post(path, redirect);
            s.Put(path, redirect);
            s.Delete(path, redirect);
        }
        const auto seen = [](const httplib::Request& request, httplib::Response& response) {
            // The method, the body in brackets, then the type. A GET without body and type reads
            // "GET [] ", with the trailing blank.
            response.set_content(request.method + " [" + request.body + "] " + request.get_header_value("Content-Type"),
                                 "text/plain");
        };
        s.Get("/seen", seen);
        s.Post("/seen", seen);
        s.Put("/seen", seen);
        s.Delete("/seen", seen);
        s.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.get_header_value("X-Token") + ":" + request.body, "text/plain");
        });
        // Started last, once the routes are in place.
        http.start();
    }

    // Atomic because handler threads raise it while the test thread may read it.
    std::atomic<int> hits{0};
    // The If-None-Match value of the latest request to the etag route; empty when the client sent
    // none.
    std::string ifNoneMatch;
    // Filled before the requests of a case go out; the recovering route picks from it by the value
    // of `hits`.
    std::vector<int> answers;
};

TEST_F(NetworkRequestTest, DownloadIsCachedAndLaterAnsweredLocally) {
    auto network = makeNetwork();
    NetworkCalls first;
    // A request that goes to the server returns a positive id; one answered from the cache returns
    // -1, as the second request below shows.
    EXPECT_GT(network->request(networkRequestFor("a.json"), std::make_unique<NetworkRecordingListener>(first)), 0);
    ASSERT_TRUE(pumpUntilFinal(first));
    const std::string url = http.url("/game/a.json");
    const std::string path = cacheFile("/game/a.json");
    ASSERT_EQ(first.lines.size(), 2u);
    EXPECT_TRUE(first.lines[0].starts_with("header 200 {")) << first.lines[0];
    EXPECT_NE(first.lines[0].find(R"("Cache-Control":"max-age=60")"), std::string::npos);
    EXPECT_EQ(first.lines[1], "success " + url + " " + path);
    EXPECT_EQ(fileText(path), R"({"a":1})");
    // The sidecar carries the time on the test clock, from which the later age check is made.
    EXPECT_EQ(ResourceLocator::readStoredHeaders(path).getSaveTime(), now);
    // No temporary file may stay beside the finished copy.
    EXPECT_EQ(tempFilesBeside(path), std::vector<std::string>{});
    // The listener is owned by the request and must be destroyed exactly once after its final
    // call.
    EXPECT_EQ(first.destroyed, 1);

    NetworkCalls again;
    EXPECT_EQ(network->request(networkRequestFor(url), std::make_unique<NetworkRecordingListener>(again)), -1);
    EXPECT_TRUE(again.lines.empty());  // at the next pump, not inside request
    // One pump delivers both lines, without waiting for the server.
    tasks.update(0);
    ASSERT_EQ(again.lines.size(), 2u);
    // A cached answer reports the stored headers, so the line must equal the sidecar's JSON.
    EXPECT_EQ(again.lines[0], "header 200 " + ResourceLocator::readStoredHeaders(path).toJson());
    EXPECT_EQ(again.lines[1], "success " + url + " " + path);

    // A new context finds the fresh copy too, with the server gone.
    http.stop();
    auto reloaded = makeNetwork();
    NetworkCalls sync;
    // requestSync returns -1 for fetched answers too, so the number proves nothing here. The
    // stopped server and the unchanged hit count do.
    EXPECT_EQ(reloaded->requestSync(networkRequestFor(url), std::make_unique<NetworkRecordingListener>(sync)), -1);
    ASSERT_EQ(sync.lines.size(), 2u);
    EXPECT_TRUE(sync.lines[0].starts_with("header 200 {")) << sync.lines[0];
    EXPECT_EQ(sync.lines[1], "success " + url + " " + path);
    // Comes from the Content-Type stored with the copy, since this context has not spoken to the
    // server.
    EXPECT_EQ(reloaded->resourceLocator()->getCachedCharset(url), "utf-8");
    EXPECT_EQ(hits, 1);

    // Past max-age the copy must be fetched again, which now fails.
    now += 61;
    // The copy is 61 seconds old against a max-age of 60, and the server is still stopped.
    auto later = makeNetwork();
    NetworkCalls stale;
    later->requestSync(networkRequestFor(url), std::make_unique<NetworkRecordingListener>(stale));
    // No answer arrived, so there is no header line, just the error with response code 0. The
    // stale copy is not handed out in its place.
    ASSERT_EQ(stale.lines.size(), 1u);
    EXPECT_EQ(stale.lines[0], "error " + makeDownloadResultJson(url, path, 0));
    EXPECT_EQ(fpsLines.back(), "2 Network Error: " + url + " Response Code: 0");
}

// A synchronous listener hears the header once the wait is over, just before the final call, so
// that it knows the status as an asynchronous one does.
TEST_F(NetworkRequestTest, SyncRequestsHearTheirHeaderJustBeforeTheEnd) {
    auto network = makeNetwork();
    NetworkCalls calls;
    // -1 although the server was asked: a synchronous caller has nothing left to abort.
    EXPECT_EQ(network->requestSync(networkRequestFor("a.json"), std::make_unique<NetworkRecordingListener>(calls)), -1);
    ASSERT_EQ(calls.lines.size(), 2u);
    EXPECT_TRUE(calls.lines[0].starts_with("header 200 {\"Cache-Control\":\"max-age=60\"")) << calls.lines[0];
    EXPECT_EQ(calls.lines[1], "success " + http.url("/game/a.json") + " " + cacheFile("/game/a.json"));
    EXPECT_EQ(calls.destroyed, 1);

    NetworkCalls data;
    auto post = networkRequestFor(http.url("/echo"), RequestInfo::kPost);
    post->body.assign("x=1", 3);
    post->addHeadersFromJson(R"({"X-Token":"t"})");
    network->requestSync(std::move(post), std::make_unique<NetworkRecordingListener>(data));
    ASSERT_EQ(data.lines.size(), 2u);
    EXPECT_TRUE(data.lines[0].starts_with("header 200 ")) << data.lines[0];
    // The echo route joins the X-Token header and the body with a colon, so "t:x=1" shows that
    // both were sent.
    EXPECT_EQ(data.lines[1], "data " + http.url("/echo") + " text t:x=1");
}

// A 404 with a body is an answer and not a transport error: the listener gets the status and then
// the data. The failure is still reported in the log lines. Setting `binary` changes the kind
// named in the data line.
TEST_F(NetworkRequestTest, ErrorStatusIsAResponseWithItsBody) {
    auto network = makeNetwork();
    NetworkCalls calls;
    auto info = networkRequestFor(http.url("/missing"), RequestInfo::kGet);
    info->binary = true;
    EXPECT_GT(network->request(std::move(info), std::make_unique<NetworkRecordingListener>(calls)), 0);
    ASSERT_TRUE(pumpUntilFinal(calls));
    ASSERT_EQ(calls.lines.size(), 2u);
    EXPECT_TRUE(calls.lines[0].starts_with("header 404 {"));
    EXPECT_EQ(calls.lines[1], "data " + http.url("/missing") + " binary nope");
    EXPECT_EQ(fpsLines, std::vector<std::string>{"2 Network Error: " + http.url("/missing") + " Response Code: 404"});
}

TEST_F(NetworkRequestTest, ErrorPageDoesNotReplaceTheCachedCopy) {
    auto network = makeNetwork();
    const std::string url = http.url("/game/flaky.txt");
    const std::string path = cacheFile("/game/flaky.txt");
    NetworkCalls good;
    network->requestSync(networkRequestFor(url), std::make_unique<NetworkRecordingListener>(good));
    ASSERT_EQ(fileText(path), "good body");
    // Kept as raw text, so that the comparison after the failure covers the whole sidecar,
    // including the save time.
    const std::string sidecar = fileText(path + "#header");

    // The stored answer is no-cache, so a new context has to ask again, and this time it gets the
    // 500.
    auto reloaded = makeNetwork();
    NetworkCalls broken;
    reloaded->request(networkRequestFor(url), std::make_unique<NetworkRecordingListener>(broken));
    ASSERT_TRUE(pumpUntilFinal(broken));
    ASSERT_EQ(broken.lines.size(), 2u);
    EXPECT_TRUE(broken.lines[0].starts_with("header 500 "));
    // The error page is delivered from a file of its own beside the copy, which is how the caller
    // gets the body while the good copy stays untouched.
    EXPECT_EQ(broken.lines[1], "success " + url + " " + path + "#error");
    EXPECT_EQ(fileText(path + "#error"), "server broke");
    EXPECT_EQ(fileText(path), "good body");
    EXPECT_EQ(fileText(path + "#header"), sidecar);

    // Not marked as cached: the next request asks the server again.
    NetworkCalls retry;
    EXPECT_GT(reloaded->request(networkRequestFor(url), std::make_unique<NetworkRecordingListener>(retry)), 0);
    ASSERT_TRUE(pumpUntilFinal(retry));
    // One good answer, the failed reload and the retry.
    EXPECT_EQ(hits, 3);
}

// The error answer kept beside the copy is stale once the server answers well again, whether with
// a new body or by confirming the copy.
TEST_F(NetworkRequestTest, AGoodAnswerRemovesTheErrorAnswerKeptBesideTheCopy) {
    const std::string url = http.url("/game/recovering.txt");
    const std::string path = cacheFile("/game/recovering.txt");
    // The middle row ends in a 304: the copy from the 200 survives the 503, its ETag is sent back,
    // and the confirmation must remove the error file as a new body would.
    const std::vector<int> cases[] = {{500, 200}, {200, 503, 304}, {404, 404, 200}};
    for (const std::vector<int>& statuses : cases) {
        SCOPED_TRACE(::testing::PrintToString(statuses));
        // Each row starts without copy, sidecar or error file, since an ETag left by the row
        // before would change what the client sends. Resetting `hits` makes the route begin again
        // at the first status.
        IOSPlatform::removeFile(path);
        IOSPlatform::removeFile(path + "#header");
        IOSPlatform::removeFile(path + "#error");
        hits = 0;
        answers = statuses;
        for (size_t i = 0; i < statuses.size(); ++i) {
            // A new context for each status, so that the no-cache copy is checked with the server
            // and not taken as already loaded.
            auto network = makeNetwork();
            NetworkCalls calls;
            network->request(networkRequestFor(url), std::make_unique<NetworkRecordingListener>(calls));
            ASSERT_TRUE(pumpUntilFinal(calls));
            // The error file exists exactly as long as the latest answer was an error. For 200,
            // 503, 304 that gives absent, present, absent.
            EXPECT_EQ(IOSPlatform::isRegularFile(path + "#error"), statuses[i] >= 400) << "after answer " << i + 1;
        }
        EXPECT_EQ(hits, static_cast<int>(statuses.size()));
        // Also holds after the row ending in 304, where the last answer carried no body at all.
        EXPECT_EQ(fileText(path), "good body");
    }
}

// Two downloads of one URL at once each write a body of their own: the one that gives up does not
// take the other's away.
TEST_F(NetworkRequestTest, DownloadsOfOneUrlAtOnceKeepTheirOwnBodies) {
    auto network = makeNetwork();
    const std::string url = http.url("/game/slow.txt");
    NetworkCalls hasty;
    NetworkCalls patient;
    auto limited = networkRequestFor(url);
    // Ends at 200 ms while the server still sleeps for 800, so this request gives up in the middle
    // of the other one's download.
    limited->timeout = 200;
    network->request(std::move(limited), std::make_unique<NetworkRecordingListener>(hasty));
    network->request(networkRequestFor(url), std::make_unique<NetworkRecordingListener>(patient));
    ASSERT_TRUE(pumpUntilFinal(hasty));
    ASSERT_TRUE(pumpUntilFinal(patient));
    EXPECT_TRUE(hasty.lines.back().starts_with("timeout ")) << hasty.lines.back();
    const std::string path = cacheFile("/game/slow.txt");
    EXPECT_EQ(patient.lines.back(), "success " + url + " " + path);
    EXPECT_EQ(fileText(path), "slow body");
    // The two requests are not merged into one; the server sees both.
    EXPECT_EQ(hits, 2);
    // Neither the abandoned body nor the finished one leaves a temporary file behind.
    EXPECT_EQ(tempFilesBeside(path), std::vector<std::string>{});
}

// With a target path the caller wants the body whatever the status: the 404 page replaces the old
// file and the call ends in success. A cached GET would have put that page in an "#error" file.
TEST_F(NetworkRequestTest, DownloadsToATargetPathTakeWhateverArrives) {
    auto network = makeNetwork();
    const std::string target = root.file("saved/page.txt");
    ASSERT_TRUE(IOSPlatform::makeParentDirectories(target));
    ASSERT_TRUE(IOSPlatform::writeFile(target, "old", 3));
    NetworkCalls calls;
    auto info = networkRequestFor(http.url("/missing"), RequestInfo::kDownload);
    info->targetPath = target;
    network->request(std::move(info), std::make_unique<NetworkRecordingListener>(calls));
    ASSERT_TRUE(pumpUntilFinal(calls));
    EXPECT_EQ(calls.lines.back(), "success " + http.url("/missing") + " " + target);
    EXPECT_EQ(fileText(target), "nope");
    EXPECT_FALSE(IOSPlatform::isRegularFile(target + "#header"));  // not a cache entry
}

TEST_F(NetworkRequestTest, ConditionalRequestRefreshesTheCopyWithoutABody) {
    const std::string url = http.url("/game/etag.txt");
    const std::string path = cacheFile("/game/etag.txt");
    auto network = makeNetwork();
    NetworkCalls first;
    network->requestSync(networkRequestFor(url), std::make_unique<NetworkRecordingListener>(first));
    ASSERT_EQ(fileText(path), "version one");
    // Without a stored copy there is nothing to confirm, so no condition is sent.
    EXPECT_EQ(ifNoneMatch, "");

    // Moves the clock so that the save time checked at the end can tell a renewed sidecar from the
    // first one.
    now += 100;
    auto reloaded = makeNetwork();
    NetworkCalls second;
    EXPECT_GT(reloaded->request(networkRequestFor(url), std::make_unique<NetworkRecordingListener>(second)), 0);
    ASSERT_TRUE(pumpUntilFinal(second));
    // The ETag from the stored sidecar went out with the request.
    EXPECT_EQ(ifNoneMatch, "\"v1\"");
    ASSERT_EQ(second.lines.size(), 2u);
    EXPECT_TRUE(second.lines[0].starts_with("header 200 "));  // a 304 is reported as 200
    // With the stored answer's headers, as a browser shows them after a 304.
    EXPECT_NE(second.lines[0].find(R"("X-Kind":"first answer")"), std::string::npos) << second.lines[0];
    EXPECT_NE(second.lines[0].find(R"("Content-Type":"text/plain")"), std::string::npos) << second.lines[0];
    EXPECT_EQ(second.lines[1], "success " + url + " " + path);
    EXPECT_EQ(fileText(path), "version one");
    // The 304 left the body alone but renewed the copy's save time, so its age counts from the
    // confirmation.
    EXPECT_EQ(ResourceLocator::readStoredHeaders(path).getSaveTime(), now);
    EXPECT_EQ(hits, 2);
}

// The header event's JSON of a memory request and the stored headers of a cached one.
struct HeadersSeen {
    std::string json;
    HttpResponseHeader stored;
};

// Asks for the same URL twice, once into memory for the header event and once through the cache
// for the sidecar, so that a case can compare both ways a header takes. The URL must not redirect,
// since the sidecar is looked up under the URL as given.
HeadersSeen headersOf(Network& network, const std::string& url) {
    HeadersSeen seen;
    NetworkCalls data;
    network.requestSync(networkRequestFor(url, RequestInfo::kGet), std::make_unique<NetworkRecordingListener>(data));
    EXPECT_EQ(data.lines.size(), 2u);
    // The header line reads "header 200 {...}", so the JSON starts at its first brace. The check
    // keeps a request without lines from being indexed after the failed expectation.
    if (!data.lines.empty()) seen.json = data.lines[0].substr(data.lines[0].find('{'));
    NetworkCalls cached;
    network.requestSync(networkRequestFor(url), std::make_unique<NetworkRecordingListener>(cached));
    seen.stored = ResourceLocator::readStoredHeaders(FileSystem::getRoot() + makeCachePath(Url(url)).full);
    return seen;
}

// A member of the JSON text, which must be valid UTF-8.
std::string member(const std::string& json, const char* name) {
    rapidjson::Document document;
    // Without this flag RapidJSON would let malformed UTF-8 pass; with it such a byte is a parse
    // error, and the case sees "(bad JSON)".
    document.Parse<rapidjson::kParseValidateEncodingFlag>(json.c_str());
    if (document.HasParseError()) return "(bad JSON)";
    // HasMember comes before the lookup because RapidJSON asserts on a missing name. The result in
    // parentheses makes a failed comparison readable.
    if (!document.IsObject() || !document.HasMember(name) || !document[name].IsString()) return "(none)";
    return document[name].GetString();
}

// As a browser and the platform session hand them: the values of a name sent twice joined with
// ", " under the first spelling, in the header event and in the stored copy alike.
TEST_F(NetworkRequestTest, AHeaderSentTwiceIsOneValueJoinedWithACommaAndBlank) {
    auto network = makeNetwork();
    const HeadersSeen seen = headersOf(*network, http.url("/game/headers.txt"));
    EXPECT_EQ(member(seen.json, "X-Dup"), "one, two") << seen.json;
    // JSON member names are compared exactly, so the second spelling must not be there as a member
    // of its own. The stored list, by contrast, finds it in either case.
    EXPECT_EQ(member(seen.json, "x-dup"), "(none)");
    EXPECT_EQ(seen.stored.get("x-dup"), "one, two");
    // get would return the first match even if the second pair were still there, so the pairs are
    // counted as well.
    EXPECT_EQ(std::count_if(seen.stored.pairs().begin(), seen.stored.pairs().end(),
                            [](const auto& pair) { return equalsIgnoringCase(pair.first, "X-Dup"); }),
              1);
}

// As a browser reads header bytes: one that is not UTF-8 stands for its Latin-1 character, so the
// other headers and the body still arrive; a UTF-8 value stays as it is.
TEST_F(NetworkRequestTest, AHeaderByteThatIsNotUtf8IsReadAsLatin1) {
    auto network = makeNetwork();
    const HeadersSeen seen = headersOf(*network, http.url("/game/headers.txt"));
    // The single byte E9 stands for U+00E9, which in UTF-8 is C3 A9. X-Utf8 already holds these
    // two bytes and must not be converted again, which would give four.
    EXPECT_EQ(member(seen.json, "X-Latin"), "caf\xC3\xA9") << seen.json;
    EXPECT_EQ(member(seen.json, "X-Utf8"), "caf\xC3\xA9");
    EXPECT_EQ(member(seen.json, "Content-Type"), "text/plain");
    EXPECT_EQ(seen.stored.get("X-Latin"), "caf\xC3\xA9");
}

TEST_F(NetworkRequestTest, ServersCannotSetTheEnginesOwnHeaders) {
    auto network = makeNetwork();
    NetworkCalls calls;
    network->requestSync(networkRequestFor("forged.txt"), std::make_unique<NetworkRecordingListener>(calls));
    const HttpResponseHeader stored = ResourceLocator::readStoredHeaders(cacheFile("/game/forged.txt"));
    // The save time is the engine's clock and the code the real status, not the two values the
    // server sent.
    EXPECT_EQ(stored.getSaveTime(), now);
    EXPECT_EQ(stored.getResponseCode(), 200);
    // One second past the max-age of 10. Had the forged save time been kept, the copy would still
    // look fresh here; instead it has to be downloaded.
    now += 11;
    auto later = makeNetwork();
    ResourceLocation location;
    later->resourceLocator()->resolve("forged.txt", location);
    EXPECT_EQ(location.status, ResourceLocation::kDownload);
}

// A host written in a form a browser also reads reaches its peer, under the URL a browser makes
// of it: an IPv4 address with the root's final dot or in short form, and the IPv6 loopback.
TEST_F(NetworkRequestTest, EveryFormOfALoopbackHostIsReached) {
    // A second server just for this case, bound to ::1, since the fixture's server is reached over
    // IPv4.
    LoopbackHttpServer six;
    six.server().Get("/six", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("six", "text/plain");
    });
    six.start("::1");
    // No port means that the bind failed; the whole case is skipped then, its IPv4 rows included.
    if (six.port() <= 0) GTEST_SKIP() << "this machine has no IPv6 loopback";
    auto network = makeNetwork();
    const std::string port = std::to_string(http.port());
    const std::string body = " text {\"a\":1}";
    const std::pair<std::string, std::string> cases[] = {
        {"http://127.0.0.1.:" + port + "/game/a.json", "data " + http.url("/game/a.json") + body},
        {"http://127.1:" + port + "/game/a.json", "data " + http.url("/game/a.json") + body},
        {"http://0x7f.0.0.1.:" + port + "/game/a.json", "data " + http.url("/game/a.json") + body},
        {six.url("/six"), "data " + six.url("/six") + " text six"},
    };
    for (const auto& [url, data] : cases) {
        NetworkCalls calls;
        network->request(networkRequestFor(url, RequestInfo::kGet), std::make_unique<NetworkRecordingListener>(calls));
        ASSERT_TRUE(pumpUntilFinal(calls)) << url;
        EXPECT_EQ(calls.lines.back(), data) << url;
    }
}

TEST_F(NetworkRequestTest, RedirectsAreFollowedAgainstTheCurrentUrl) {
    auto network = makeNetwork();
    for (int code : {301, 302, 303}) {
        for (int kind : {RequestInfo::kCachedGet, RequestInfo::kGet}) {
            NetworkCalls calls;
            network->request(networkRequestFor(http.url("/r" + std::to_string(code)), kind),
                             std::make_unique<NetworkRecordingListener>(calls));
            ASSERT_TRUE(pumpUntilFinal(calls));
            const std::string target = http.url("/game/a.json?from=" + std::to_string(code));
            // Two lines in total: the redirect itself is not announced, and the header line
            // belongs to the last answer.
            ASSERT_EQ(calls.lines.size(), 2u) << code;
            EXPECT_TRUE(calls.lines[0].starts_with("header 200 ")) << code;
            // Both kinds report the URL the chain ended at. The cached kind also names the cache
            // file of that target and not one of the address first asked for.
            const std::string expected = kind == RequestInfo::kGet
                                             ? "data " + target + " text {\"a\":1}"
                                             : "success " + target + " " + cacheFileOf(target);
            EXPECT_EQ(calls.lines[1], expected) << code;
        }
    }
    // The stored permanent redirect keeps its mark.
    EXPECT_EQ(ResourceLocator::readStoredHeaders(cacheFile("/r301")).getResponseCode(), 301);

    NetworkCalls sync;
    network->requestSync(networkRequestFor(http.url("/r302"), RequestInfo::kGet), std::make_unique<NetworkRecordingListener>(sync));
    ASSERT_EQ(sync.lines.size(), 2u);
    EXPECT_TRUE(sync.lines[0].starts_with("header 200 ")) << sync.lines[0];
    EXPECT_EQ(sync.lines[1], "data " + http.url("/game/a.json?from=302") + " text {\"a\":1}");
}

// As a browser follows them: a POST answered 301 or 302, and anything but GET and HEAD answered
// 303, goes on as a GET without its body or its type; 307 and 308 keep the method and the body,
// as 301 and 302 do for other methods.
TEST_F(NetworkRequestTest, RedirectsChangeTheMethodAsABrowserDoes) {
    auto network = makeNetwork();
    struct Case {
        int kind;
        int code;
        const char* seen;
    };
    // The third column is what /seen echoes. A POST answered 302 turns into a GET, while a PUT
    // answered 302 is sent again as it was; 303 turns PUT and DELETE into a GET as well.
    const Case cases[] = {
        {RequestInfo::kPost, 301, "GET [] "},
        {RequestInfo::kPost, 302, "GET [] "},
        {RequestInfo::kPost, 303, "GET [] "},
        {RequestInfo::kPost, 307, "POST [abc] text/plain"},
        {RequestInfo::kPost, 308, "POST [abc] text/plain"},
        {RequestInfo::kPut, 302, "PUT [abc] text/plain"},
        {RequestInfo::kPut, 303, "GET [] "},
        {RequestInfo::kPut, 307, "PUT [abc] text/plain"},
        {RequestInfo::kOther, 303, "GET [] "},
        {RequestInfo::kOther, 308, "DELETE [abc] text/plain"},
    };
    for (const Case& c : cases) {
        for (const bool sync : {false, true}) {
            auto info = networkRequestFor(http.url("/to" + std::to_string(c.code)), c.kind);
            // kOther has no method of its own in this table and takes it from `method`.
            if (c.kind == RequestInfo::kOther) info->method = "DELETE";
            // Every row sends a body and a type, so an empty "GET [] " shows that both were
            // dropped on the way.
            info->body.assign("abc", 3);
            info->headers = {"Content-Type: text/plain"};
            NetworkCalls calls;
            if (sync) {
                network->requestSync(std::move(info), std::make_unique<NetworkRecordingListener>(calls));
            } else {
                network->request(std::move(info), std::make_unique<NetworkRecordingListener>(calls));
                ASSERT_TRUE(pumpUntilFinal(calls));
            }
            ASSERT_EQ(calls.lines.size(), 2u) << c.code;
            EXPECT_EQ(calls.lines[1], "data " + http.url("/seen") + " text " + c.seen) << c.kind << " " << c.code;
        }
    }
}

// A page's data request asks the server again unless the stored answer is fresh by the cache's
// own rules; the engine's own loads of a URL keep the answer they had.
TEST_F(NetworkRequestTest, DataRequestsAskTheServerUnlessTheStoredAnswerIsFresh) {
    auto network = makeNetwork();
    const std::string path = cacheFile("/game/poll.txt");
    // Sends one request and returns its final line. It uses EXPECT for the wait because ASSERT
    // needs a function returning void; an empty string then stands for no answer.
    const auto poll = [&](const std::string& url, bool data) {
        auto info = networkRequestFor(url);
        info->dataRequest = data;
        NetworkCalls calls;
        network->request(std::move(info), std::make_unique<NetworkRecordingListener>(calls));
        EXPECT_TRUE(pumpUntilFinal(calls));
        return calls.lines.empty() ? std::string() : calls.lines.back();
    };
    for (int i = 1; i <= 3; ++i) {
        // The same Network serves the three polls, so a copy it has just stored does not spare a
        // data request the trip when nothing marks that copy as fresh.
        EXPECT_EQ(poll("poll.txt", true), "success " + http.url("/game/poll.txt") + " " + path);
        EXPECT_EQ(fileText(path), "n=" + std::to_string(i));
    }
    EXPECT_EQ(hits, 3);
    // A resource load takes the copy the page last had.
    poll("poll.txt", false);
    // Unchanged: with dataRequest off the same URL is answered from the copy, although it has no
    // freshness information.
    EXPECT_EQ(hits, 3);
    EXPECT_EQ(fileText(path), "n=3");

    // Fresh for a minute by its max-age: asked once.
    poll("a.json", true);
    poll("a.json", true);
    // Three polls and one fetch of a.json; its second request found the copy fresh.
    EXPECT_EQ(hits, 4);
    now += 61;
    poll("a.json", true);
    // At 61 seconds the max-age of 60 is over, so the data request goes to the server again within
    // the same context.
    EXPECT_EQ(hits, 5);
}

TEST_F(NetworkRequestTest, RedirectLoopsEndWithAnError) {
    auto network = makeNetwork();
    NetworkCalls calls;
    network->requestSync(networkRequestFor(http.url("/loop"), RequestInfo::kGet), std::make_unique<NetworkRecordingListener>(calls));
    ASSERT_EQ(calls.lines.size(), 1u);
    // The chain ends in a single error line with the last status, 302, and an empty path; no
    // header line comes first.
    EXPECT_EQ(calls.lines[0], "error " + makeDownloadResultJson(http.url("/loop"), "", 302));
    // The first request plus 20 followed redirects; the answer to the 21st is not followed any
    // more.
    EXPECT_EQ(hits, 21);
}

TEST_F(NetworkRequestTest, RequestsAfterStopFailAndUnknownAbortsAreIgnored) {
    auto network = makeNetwork();
    // An id that was not handed out, then the -1 that request returns when there is nothing to
    // abort. Neither may disturb the Network.
    network->abortTask(12345);
    network->abortTask(-1);
    // From here on requests are refused, but their listeners must still hear a final call so that
    // no caller waits forever.
    network->stop();
    NetworkCalls calls;
    EXPECT_EQ(network->request(networkRequestFor(http.url("/missing"), RequestInfo::kGet),
                               std::make_unique<NetworkRecordingListener>(calls)),
              -1);
    // The refusal arrives through the task queue, as other asynchronous results do.
    ASSERT_TRUE(pumpUntilFinal(calls));
    EXPECT_TRUE(calls.lines[0].starts_with("error ")) << calls.lines[0];
    NetworkCalls sync;
    network->requestSync(networkRequestFor(http.url("/missing"), RequestInfo::kGet), std::make_unique<NetworkRecordingListener>(sync));
    // The synchronous form has its error at return, with no header line before it.
    ASSERT_EQ(sync.lines.size(), 1u);
    EXPECT_TRUE(sync.lines[0].starts_with("error "));
}

}  // namespace
}  // namespace larch
