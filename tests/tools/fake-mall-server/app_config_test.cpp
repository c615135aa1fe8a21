// The fake mall server's app side: the configuration reply naming the served game on the server
// itself (codes 0 and 1 alike, other replies as set), and the game's files served from a folder that
// no request path can leave.
#include "tools/fake-mall-server/fake_mall_server.h"

#include "tests/support/loopback_http_server.h"
#include "tests/support/source_root.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// Binary mode keeps the bytes as they are on disk, so the result can be compared with a served
// body. A file that can't be opened gives an empty string, not an error.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// The server is declared after the fake, so it is destroyed first, while the fake whose routes it
// was given still exists.
struct FakeAppServer : ::testing::Test {
    fakemall::FakeMallServer fake{{fakemall::makeKey(), fakemall::makeKey()}};
    LoopbackHttpServer http;
    std::filesystem::path game = larch::testing::sourceRoot() / "samples/app/code";

    void SetUp() override {
        fake.serveFolder("/game/", game);
        fake.install(http.server());
        http.start();
        // The port is known only once the server has started. A fatal failure in SetUp keeps the
        // test body from running against port 0.
        ASSERT_GT(http.port(), 0);
    }
    httplib::Client client() { return httplib::Client("127.0.0.1", http.port()); }
    std::string self() const { return "http://127.0.0.1:" + std::to_string(http.port()); }
};

TEST_F(FakeAppServer, AppConfigNamesTheServedGameWithCodeZeroOrOne) {
    for (int code : {0, 1}) {
        fake.setCode(fakemall::FakeMallServer::kAppConfigPath, code, "ok");
        auto reply = client().Get("/v1/orchidway/appConfig?appid=100&zt=ios");
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->status, 200);
        const auto body = nlohmann::json::parse(reply->body);
        EXPECT_EQ(body["code"], code);
        const std::string url = body["data"]["game_url"];
        // The address is the server's own plus the path. With port 5000, self() has 21 characters,
        // and cutting them off below leaves "/game/index.html" to request.
        EXPECT_EQ(url, self() + "/game/index.html");

        // The address it names is served.
        auto page = client().Get(url.substr(self().size()));
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
        EXPECT_EQ(page->body, readAll(game / "index.html"));
        // rfind from position 0 is a prefix match, so a charset after the type is accepted.
        EXPECT_EQ(page->get_header_value("Content-Type").rfind("text/html", 0), 0u);
    }
    const auto logged = fake.requests();
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged[0]["path"], fakemall::FakeMallServer::kAppConfigPath);
    // Query values are logged as text: appid is "100", not the number.
    EXPECT_EQ(logged[0]["query"], (nlohmann::json{{"appid", "100"}, {"zt", "ios"}}));
}

TEST_F(FakeAppServer, AppConfigRepliesAsSet) {
    // Code 0 without a game_url shows that a set reply goes out unchanged, with no address filled
    // in.
    const nlohmann::json noGameUrl = {{"code", 0}, {"data", {{"other", 1}}}};
    fake.setReply(fakemall::FakeMallServer::kAppConfigPath, noGameUrl);
    auto reply = client().Get(fakemall::FakeMallServer::kAppConfigPath);
    ASSERT_TRUE(reply);
    EXPECT_EQ(nlohmann::json::parse(reply->body), noGameUrl);

    fake.setRawBody(fakemall::FakeMallServer::kAppConfigPath, "<html>busy</html>");
    reply = client().Get(fakemall::FakeMallServer::kAppConfigPath);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, "<html>busy</html>");
}

TEST_F(FakeAppServer, GameFilesStayInsideTheirFolder) {
    auto script = client().Get("/game/main.js");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->status, 200);
    EXPECT_EQ(script->body, readAll(game / "main.js"));
    EXPECT_EQ(script->get_header_value("Content-Type"), "application/javascript");

    // A path that climbs out, an absolute one, a folder and a missing file: 404.
    for (const char* path : {"/game/../Info.plist", "/game/%2e%2e/Info.plist", "/game//etc/passwd", "/game/",
                             "/game/missing.js"}) {
        // After the prefix, "/game//etc/passwd" leaves "/etc/passwd"; joined to a folder with
        // std::filesystem, an absolute path replaces that folder. "%2e%2e" is ".." once decoded.
        SCOPED_TRACE(path);
        auto reply = client().Get(path);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 404);
        // An XML property list starts with "<?xml", so its text must not appear even in the body
        // of a 404.
        EXPECT_EQ(reply->body.find("<?xml"), std::string::npos);
    }
}

TEST_F(FakeAppServer, ALinkOutOfTheFolderIsNotFollowed) {
    larch::testing::TempFolder folder("fake-game");
    // The temporary stream closes at the end of the statement, so the text is on disk before any
    // request.
    std::ofstream(folder.path() / "secret.txt") << "outside";
    std::filesystem::create_directories(folder.path() / "game");
    // The link's request path holds no "..", so looking at the path's text alone would not catch
    // it.
    std::filesystem::create_symlink(folder.path() / "secret.txt", folder.path() / "game" / "link.txt");
    std::ofstream(folder.path() / "game" / "inside.txt") << "inside";
    fake.serveFolder("/linked/", folder.path() / "game");
    // The ordinary file comes first: it proves the folder is served, so the 404 below is about the
    // link.
    auto inside = client().Get("/linked/inside.txt");
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->body, "inside");
    auto link = client().Get("/linked/link.txt");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->status, 404);
}
