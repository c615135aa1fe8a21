// A loopback stand-in for the props-mall SDK's aggregation, game and voucher servers: fixture replies
// per path that a test or the demo overrides (code, msg, delay, a dropped connection, a non-JSON
// body); it checks the six SDK headers and every sign with the keys it was given, and logs each
// request as a JSON line with "sign_ok". It also answers the app's configuration request and serves
// a game's files, so the app can run against it alone.
#pragma once

#include "tools/fake-mall-server/fixture_file.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace fakemall {

struct SigningKeys {
    std::string aggregation;
    std::string game;
};

// 32 random lowercase hexadecimal digits, as the servers' keys are.
std::string makeKey();

class FakeMallServer {
public:
    explicit FakeMallServer(SigningKeys keys);
    // Ends stalled replies at once; the server's handlers stay safe afterwards.
    ~FakeMallServer();
    FakeMallServer(const FakeMallServer&) = delete;
    FakeMallServer& operator=(const FakeMallServer&) = delete;

    // Registers the handlers of every path on the server (before it starts).
    void install(httplib::Server& server);

    // The whole JSON reply of a path. A GET with a "menu_id" parameter first looks for the fixture of
    // "PATH?menu_id=ID" (set by any setter below), then for the path's.
    void setReply(std::string path, nlohmann::json reply);
    // Only the fixture's code (a number or a text) and msg.
    void setCode(const std::string& path, nlohmann::json code, std::string msg = "");
    // A body that is not a JSON object, sent as it is.
    void setRawBody(std::string path, std::string body);
    // Waits this long before answering (ended early when the server goes).
    void setDelay(std::string path, double seconds);
    // Sends the response head and closes the connection without the body.
    void setDrop(std::string path, bool drop = true);
    // Menu pages answered as the account stands: the online time its reports add up to, the tiers
    // that time and its recharge open. loadFixtureFile turns it on for a demo's fixtures; replies set
    // one by one are otherwise answered as they were set.
    void answerAsTheAccountStands();
    // Takes `count` online reports for the role, as if it had played that long.
    void addOnlineReports(const std::string& role, long long count);

    // The app configuration's path. Its default reply is code 0 with "data.game_url" pointing at the
    // served game's "index.html" on this server. Any text of any reply holding kSelf has it replaced
    // by "http://" and the request's Host, so fixtures can name what this server serves.
    static constexpr const char* kAppConfigPath = "/v1/orchidway/appConfig";
    static constexpr const char* kSelf = fakeservers::kSelfMarker;
    // Serves the files below `folder` for GET paths starting with `prefix` ("/game/"). A path that
    // leaves the folder, names a folder or is missing answers 404; files over kMaxServedBytes 413.
    static constexpr std::uintmax_t kMaxServedBytes = 64u << 20;
    void serveFolder(std::string prefix, std::filesystem::path folder);

    // Every request so far: {"method", "path", "target" (as sent), "query", "form", "headers", "headers_ok", "sign_ok"
    // (true, false, or null when the path is not signed)}; form and query decoded.
    std::vector<nlohmann::json> requests() const;
    // Each request's log line is also written here (the program's standard output).
    void setLogStream(std::ostream* stream);

    // The sign the server expects of a claim form and of a crash form (empty when a field is missing).
    static std::string claimSign(const nlohmann::json& form, std::string_view gameKey);
    static std::string crashSign(const nlohmann::json& form, std::string_view gameKey);
    // The online report's and (with `level`) the level gift's query signs.
    static std::string bootSign(const nlohmann::json& query, bool level, std::string_view gameKey);
    // The role report's and the order's signs, with the aggregation server's key.
    static std::string roleSign(const nlohmann::json& form, std::string_view aggregationKey);
    static std::string orderSign(const nlohmann::json& form, std::string_view aggregationKey);

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Loads a fixture file into the server: a JSON object of whole replies by path
// ("/getprop/welfare", or "/newmenu/index?menu_id=3" for one menu), as setReply takes them. The
// reason when it is not one; a later file's replies win.
std::optional<std::string> loadFixtureFile(FakeMallServer& fake, const std::filesystem::path& file);

}  // namespace fakemall
