// The loopback fake of the props-mall servers.
#include "tools/fake-mall-server/fake_mall_server.h"
#include "tools/fake-mall-server/account_view.h"
#include "tools/fake-mall-server/fixture_file.h"

#include "platform/foundation/md5.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/secure_random.h"
#include "platform/foundation/value_text.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

namespace fakemall {

// Answers the mall's requests from a map of canned replies by path and logs each request with a
// verdict on its sign. FakeMallServer's setters and the HTTP handler share one State under one
// mutex, so replies can be changed while the server runs. A request is logged, matched to a folder
// or a fixture, and answered from a copy of that fixture. Correctly signed orders and online
// reports also change the State, which later menu pages reflect. The fixture loader at the end
// fills the same map from a JSON file, and makeKey turns 16 random bytes into 32 hex digits.
std::string makeKey() {
    std::uint8_t bytes[16] = {};
    platform::secureRandomBytes(bytes);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string key;
    for (const std::uint8_t byte : bytes) {
        key += kHex[byte >> 4];
        key += kHex[byte & 15];
    }
    return key;
}

// What one path answers. The delay comes first, then drop wins over rawBody, and rawBody wins over
// reply, so a reply shows only when the other two are unset.
struct Fixture {
    nlohmann::json reply;
    std::optional<std::string> rawBody;
    double delaySeconds = 0;
    bool drop = false;
};

namespace {

nlohmann::json item(const char* mid, const char* name, int amount) {
    return {{"amount", amount}, {"desc", std::string(name) + "的说明"}, {"mid", mid}, {"bind", 1}, {"type", 2},
            {"name", name}, {"icon", "https://127.0.0.1/icons/" + std::string(mid) + ".png"}};
}

// The envelope carries its code as the text "200", which rememberPurchase looks for before it
// marks a good as bought.
nlohmann::json ok(nlohmann::json data) { return {{"code", "200"}, {"msg", "成功"}, {"data", std::move(data)}}; }

// Runs as the initializer of State::fixtures, so each fake starts from its own fresh set and
// changes to one do not reach another. A path without an entry here still gets an empty success
// reply from handle.
std::map<std::string, Fixture> defaultFixtures() {
    const nlohmann::json items = nlohmann::json::array({item("101", "金币", 100), item("102", "钻石", 5)});
    std::map<std::string, Fixture> fixtures;
    for (const char* path : {"/getprop/welfare", "/getprop/superwelfare", "/getprop/bug", "/getprop/daymenu"})
        fixtures[path].reply = ok({{"list", items}});
    for (const char* path : {"/getprop/cumulative", "/getprop/online", "/getprop/holiday"})
        fixtures[path].reply = ok({{"list", items}});
    for (const char* path : {"/getprop/infinite", "/getprop/supportpower"})
        fixtures[path].reply = ok({{"list", items}});
    for (const char* path : {"/neworder/index"})
        fixtures[path].reply = ok({{"order_id", "GX20261213001"}, {"remark", "remark-1"}});
    fixtures["/login/enter"].reply = ok(nlohmann::json::object());
    fixtures["/login/index"].reply = ok({{"super_user_id", "su-77"}, {"token", "tok-123456"}});
    fixtures["/role/index"].reply = ok({{"role_id", "sr-88"}});
    fixtures["/order/index"].reply = ok({{"order_id", "AGG-20261213-1"}});
    // accountFacts reads "online_time_report" from this reply as the seconds one report is worth.
    // At 120, three reports make 360 seconds, which an online-welfare page counts as 6 minutes.
    fixtures["/boot/index"].reply =
        ok({{"menu_list", {"1", "3", "11", "12", "15"}},
            {"luck_get", 0},
            {"time", {{"luck_time", 30}, {"shop_time", "60"}, {"online_time_report", 120}, {"bug_time", 90},
                      {"luck_win_status", 1}, {"timeshop_win_status", 1}, {"bug_win_status", 1},
                      {"level_win_status", 1}, {"level_list", {"1,10", "20,30"}}}}});
    fixtures["/crash/index"].reply = ok(nlohmann::json::object());
    fixtures["/boot/online"].reply = ok({{"bug_time", "0"}});
    fixtures["/boot/level"].reply = ok({{"money", "6"}, {"title", "等级礼包"}, {"items", items}});
    fixtures["/boot/luck"].reply = ok(nlohmann::json::object());
    fixtures["/init"].reply = ok({{"notice_data",
                                   {{"notice_title", "公告"}, {"notice_type", "1"}, {"notice_content", "欢迎来到游戏。"},
                                    {"notice_url", ""}}}});
    fixtures["/boot/redlist"].reply = ok({{"list", {{{"menu_id", "2"}, {"red_status", 1}}, {{"menu_id", "3"}, {"red_status", 0}}}}});
    fixtures["/newmenu/index"].reply = ok({{"id", 1}, {"title", "礼包"}, {"menu_info", nlohmann::json::object()}});
    // The explicit array keeps a single row a list: the inner braces make one object, and the
    // result is a list holding it.
    fixtures["/serv/game/getList"].reply = ok(nlohmann::json::array({{{"id", 7}, {"gameName", "仙侠"}}}));
    fixtures["/serv/gameShiftVoucher/getListBy"].reply = ok({{"records", nlohmann::json::array()}});
    fixtures["/serv/imgVerifyCode/getVerifiCodeBase64"].reply =
        ok({{"imgBase64", "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk"},
            {"uuid", "uuid-1"}});
    fixtures["/serv/superRole/getList"].reply = ok(nlohmann::json::array({{{"id", 9}, {"roleName", "张三"}}}));
    fixtures["/serv/gameShiftVoucher/push"].reply = ok(nlohmann::json::object());
    // The kSelf marker stays in the stored reply and is swapped for the server's address when
    // handle sends it.
    fixtures[FakeMallServer::kAppConfigPath].reply = {
        {"code", 0}, {"msg", "ok"},
        {"data", {{"game_url", std::string(FakeMallServer::kSelf) + "/game/index.html"}, {"version", "1.0.0"}}}};
    return fixtures;
}

// These paths share one sign, claimSign with the game key. "/neworder/index" belongs here, while
// "/order/index" is checked with orderSign and the aggregation key.
bool isClaimPath(std::string_view path) {
    return path.starts_with("/getprop/") || path == "/neworder/index" || path == "/boot/luck";
}

// A field that comes twice keeps its last value. The values stay texts, which field() needs to
// find them when a sign is computed.
nlohmann::json fieldsObject(const platform::FormFields& fields) {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [name, value] : fields) object[name] = value;
    return object;
}

}  // namespace

// Held by shared_ptr so that a request under way keeps the mutex and the condition variable alive
// after the FakeMallServer is gone. The mutex guards everything here except keys, which the
// constructor sets and handle reads without a lock.
struct FakeMallServer::State {
    SigningKeys keys;
    mutable std::mutex mutex;
    // Wakes replies that are waiting out their delay when the fake is destroyed.
    std::condition_variable released;
    bool stopping = false;
    std::map<std::string, Fixture> fixtures = defaultFixtures();
    std::vector<nlohmann::json> log;
    std::ostream* logStream = nullptr;
    std::vector<std::pair<std::string, std::filesystem::path>> folders;

    // Online reports taken, by the role ("role_id") they were made for.
    std::map<std::string, long long> onlineReports;
    // Gates only the rewriting of menu pages. Signed online reports are counted whether it is set
    // or not.
    bool accountView = false;

    void handle(const httplib::Request& request, httplib::Response& response);
    // The account's facts for a page the role asks for (no role: every role's reports). Under the mutex.
    AccountFacts accountFacts(const std::string& role) const;
    // An order taken for a good of a menu marks the good bought on that menu's page, as the game
    // server does once it is paid. Under the mutex.
    void rememberPurchase(const nlohmann::json& form, const nlohmann::json& reply);
};

// Changes the stored fixture, so the next fetch of the page shows the purchase. Only a page with
// its own "?menu_id=" entry is marked: an order with menu_id "12" and good_id "101" looks in
// "/newmenu/index?menu_id=12" and sets "is_buy" on the entries whose "good_id" or "id" is 101. An
// order without either field, or for a menu without such a page, changes nothing.
void FakeMallServer::State::rememberPurchase(const nlohmann::json& form, const nlohmann::json& reply) {
    if (!form.is_object() || !reply.is_object() || platform::textOfValue(&reply["code"]) != "200") return;
    const std::string menu = form.value("menu_id", ""), good = form.value("good_id", "");
    const auto page = fixtures.find("/newmenu/index?menu_id=" + menu);
    if (menu.empty() || good.empty() || page == fixtures.end()) return;
    nlohmann::json* list = &page->second.reply;
    // Goes down one key at a time and checks contains first, because operator[] on a mutable
    // object would insert a null for a missing key and so alter the fixture.
    for (const char* key : {"data", "menu_info", "list"}) {
        if (!list->is_object() || !list->contains(key)) return;
        list = &(*list)[key];
    }
    if (!list->is_array()) return;
    for (nlohmann::json& entry : *list) {
        if (!entry.is_object()) continue;
        for (const char* key : {"good_id", "id"})
            if (entry.contains(key) && platform::textOfValue(&entry[key]) == good) entry["is_buy"] = 1;
    }
}

// With a period of 120, three reports by one role and two by another, the first role gets 360
// seconds and an empty role gets 600. The period is read from the current "/boot/index" fixture on
// each call, so changing that reply also revalues reports already counted. Without that fixture
// the time is 0.
AccountFacts FakeMallServer::State::accountFacts(const std::string& role) const {
    long long reports = 0;
    for (const auto& [name, count] : onlineReports)
        if (role.empty() || name == role) reports += count;
    const auto boot = fixtures.find("/boot/index");
    const long long period = boot == fixtures.end() ? 0 : onlineReportPeriod(boot->second.reply);
    return {reports * period, fakeservers::today()};
}

FakeMallServer::FakeMallServer(SigningKeys keys) : state_(std::make_shared<State>()) { state_->keys = std::move(keys); }

// The flag is set under the mutex so that a delayed reply cannot miss the wake-up between testing
// it and going to sleep. The lock ends with this body, before state_ lets go of the State that
// owns the mutex.
FakeMallServer::~FakeMallServer() {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->released.notify_all();
}

// The handler holds only a weak pointer, so the server may outlive the fake and then answers 503.
// The patterns match every path and httplib tries routes in the order they were added, so a more
// specific route has to be registered before this call.
void FakeMallServer::install(httplib::Server& server) {
    const std::weak_ptr<State> weak = state_;
    const auto handler = [weak](const httplib::Request& request, httplib::Response& response) {
        if (const auto state = weak.lock()) state->handle(request, response);
        else response.status = 503;
    };
    server.Get(".*", handler);
    server.Post(".*", handler);
}

// Clears rawBody because it would hide the new reply. The delay and drop of the path stay as they
// were.
void FakeMallServer::setReply(std::string path, nlohmann::json reply) {
    std::lock_guard lock(state_->mutex);
    Fixture& fixture = state_->fixtures[std::move(path)];
    fixture.reply = std::move(reply);
    fixture.rawBody.reset();
}

// Replaces only "code" and "msg", so the "data" of an existing reply is kept. A reply that is not
// an object is replaced by an empty one first, since keys cannot be set on a list or a text.
void FakeMallServer::setCode(const std::string& path, nlohmann::json code, std::string msg) {
    std::lock_guard lock(state_->mutex);
    Fixture& fixture = state_->fixtures[path];
    if (!fixture.reply.is_object()) fixture.reply = nlohmann::json::object();
    fixture.reply["code"] = std::move(code);
    fixture.reply["msg"] = std::move(msg);
    fixture.rawBody.reset();
}

// The JSON reply stays stored behind the raw body, and a later setCode brings it back with the new
// code.
void FakeMallServer::setRawBody(std::string path, std::string body) {
    std::lock_guard lock(state_->mutex);
    state_->fixtures[std::move(path)].rawBody = std::move(body);
}

// Zero or less means no wait.
void FakeMallServer::setDelay(std::string path, double seconds) {
    std::lock_guard lock(state_->mutex);
    state_->fixtures[std::move(path)].delaySeconds = seconds;
}

void FakeMallServer::setDrop(std::string path, bool drop) {
    std::lock_guard lock(state_->mutex);
    state_->fixtures[std::move(path)].drop = drop;
}

// Returns a copy, so the caller can go through it while new requests are being logged.
std::vector<nlohmann::json> FakeMallServer::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->log;
}

// serveFile compares resolved paths part by part, so the folder is resolved here too; otherwise
// one reached through a link would match none of its own files. If that fails, the folder is kept
// as given. The prefix needs its closing slash: "/game/" leaves "index.html" to look up, but
// "/game" leaves "/index.html", an absolute path that replaces the folder when the two are joined
// and ends in 404.
void FakeMallServer::serveFolder(std::string prefix, std::filesystem::path folder) {
    std::error_code error;
    auto canonical = std::filesystem::weakly_canonical(folder, error);
    std::lock_guard lock(state_->mutex);
    state_->folders.emplace_back(std::move(prefix), error ? folder : canonical);
}

// The stream is not owned and must outlive its use here; a null pointer turns the output off.
// Lines are written under the mutex, so those of parallel requests do not mix.
void FakeMallServer::setLogStream(std::ostream* stream) {
    std::lock_guard lock(state_->mutex);
    state_->logStream = stream;
}

namespace {

// Gives each sign its parts. A field sent empty adds nothing to the signed text, while an absent
// one adds "(null)", so the two sign differently.
std::string field(const nlohmann::json& form, const char* name) {
    const auto found = form.find(name);
    return found != form.end() && found->is_string() ? found->get<std::string>() : std::string("(null)");
}

// The match is case-sensitive: ".png" is an image, ".PNG" falls through to the general binary
// type.
const char* contentType(const std::filesystem::path& file) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html; charset=utf-8"}, {".js", "application/javascript"}, {".json", "application/json"},
        {".png", "image/png"}, {".jpg", "image/jpeg"}, {".txt", "text/plain; charset=utf-8"}};
    const std::string extension = file.extension().string();
    for (const auto& [ext, type] : kTypes)
        if (extension == ext) return type;
    return "application/octet-stream";
}

// A served file's answer: the path below the prefix must stay inside the folder, as a regular file.
void serveFile(const std::filesystem::path& folder, std::string_view relative, httplib::Response& response) {
    namespace fs = std::filesystem;
    const fs::path asked(relative);
    // Refuses dot parts as asked, before the path is resolved and they disappear from it.
    for (const auto& part : asked)
        if (part == ".." || part == ".") {
            response.status = 404;
            return;
        }
    std::error_code error;
    const fs::path file = fs::weakly_canonical(folder / asked, error);
    // The walk reaches the folder's end only if each of its parts begins the file's path.
    // Comparing parts and not characters keeps "/srv/gamedata" from passing as inside "/srv/game",
    // and since links are already resolved, one that leads out of the folder gets 404.
    const auto [end, unused] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    if (error || end != folder.end() || !fs::is_regular_file(file, error)) {
        response.status = 404;
        return;
    }
    // Checked before reading because the whole file is held in memory. A file of exactly
    // kMaxServedBytes is still served.
    if (fs::file_size(file, error) > FakeMallServer::kMaxServedBytes || error) {
        response.status = 413;
        return;
    }
    std::ifstream in(file, std::ios::binary);
    response.set_content(std::string(std::istreambuf_iterator<char>(in), {}), contentType(file));
}

}  // namespace

// The values are joined in this fixed order without separators, and the key comes last. With
// menu_id "3", good_id "101" and platform_id "256" the text begins "3101256". Reordering the names
// changes the sign.
std::string FakeMallServer::claimSign(const nlohmann::json& form, std::string_view gameKey) {
    std::string text;
    // A role value the client did not have is absent from the form and signed as "(null)".
    for (const char* name : {"menu_id", "good_id", "platform_id", "super_user_id", "role_id", "player_id", "server_id",
                             "game_id", "remarks", "random"})
        text += field(form, name);
    return platform::md5Hex(text + std::string(gameKey));
}

// Uses "service_id", where claimSign and bootSign use "server_id", and ends with the aggregation
// key.
std::string FakeMallServer::roleSign(const nlohmann::json& form, std::string_view aggregationKey) {
    return platform::md5Hex(field(form, "super_user_id") + field(form, "game_id") + field(form, "service_id") +
                            field(form, "random") + std::string(aggregationKey));
}

std::string FakeMallServer::orderSign(const nlohmann::json& form, std::string_view aggregationKey) {
    return platform::md5Hex(field(form, "super_user_id") + field(form, "platform_id") + field(form, "game_order_sn") +
                            field(form, "game_id") + field(form, "random") + std::string(aggregationKey));
}

// Takes the query and not the form. For a level request, platform_id and level go between
// server_id and random, so the flag has to match the path being checked.
std::string FakeMallServer::bootSign(const nlohmann::json& query, bool level, std::string_view gameKey) {
    std::string text = field(query, "game_id") + field(query, "role_id") + field(query, "server_id");
    if (level) text += field(query, "platform_id") + field(query, "level");
    return platform::md5Hex(text + field(query, "random") + std::string(gameKey));
}

// Begins with a fixed "2" that is not read from the form, and uses "time" where the other signs
// have "random".
std::string FakeMallServer::crashSign(const nlohmann::json& form, std::string_view gameKey) {
    return platform::md5Hex("2" + field(form, "gameId") + field(form, "channelId") + field(form, "time") +
                            field(form, "osVersion") + std::string(gameKey));
}

// A wrong sign does not change the answer by itself. It is noted in the log, and it keeps an order
// from marking a good as bought and a report from being counted.
void FakeMallServer::State::handle(const httplib::Request& request, httplib::Response& response) {
    nlohmann::json entry = {{"method", request.method}, {"path", request.path}, {"target", request.target}};
    nlohmann::json query = nlohmann::json::object();
    // httplib adds the fields of a URL-encoded body to params, so for such a POST the query object
    // holds the form's fields as well.
    for (const auto& [name, value] : request.params) query[name] = value;
    entry["query"] = query;
    nlohmann::json form = nlohmann::json::object();
    if (request.method == "POST") {
        const auto decoded = platform::formDecode(request.body);
        // A body that cannot be decoded makes the form null, which skips the form-based sign
        // checks, whereas a GET keeps an empty object.
        form = decoded ? fieldsObject(*decoded) : nlohmann::json(nullptr);
        entry["body"] = request.body;
        entry["content_length"] = request.get_header_value("Content-Length");
    }
    entry["form"] = form;
    nlohmann::json headers = nlohmann::json::object();
    for (const char* name : {"gameId", "platformId", "packageName", "osType", "deviceName", "sdkVersion"})
        if (request.has_header(name)) headers[name] = request.get_header_value(name);
    entry["headers"] = headers;
    // The count is tested first: a request lacking one of the six names has at most 5 and fails
    // before operator[] could insert a null for it.
    entry["headers_ok"] = headers.size() == 6 && headers["platformId"] == "256" && headers["osType"] == "2" &&
                          headers["sdkVersion"] == "1.5.0";
    // Signs are checked without ever writing a key or a sign input to the log.
    nlohmann::json signOk = nullptr;
    if (form.is_object() && isClaimPath(request.path))
        signOk = form.value("sign", "") == claimSign(form, keys.game);
    else if (form.is_object() && request.path == "/crash/index")
        signOk = form.value("sign", "") == crashSign(form, keys.game);
    else if (form.is_object() && request.path == "/role/index")
        signOk = form.value("sign", "") == roleSign(form, keys.aggregation);
    else if (form.is_object() && request.path == "/order/index")
        signOk = form.value("sign", "") == orderSign(form, keys.aggregation);
    else if (request.path == "/boot/online" || request.path == "/boot/level")
        signOk = query.value("sign", "") == bootSign(query, request.path == "/boot/level", keys.game);
    entry["sign_ok"] = signOk;

    // The fixture is copied under the lock and changed as a copy, so page facts and holiday
    // refusals do not stick to the stored reply, and the sending needs no lock.
    Fixture fixture;
    {
        std::unique_lock lock(mutex);
        // Logged before any delay, so requests() shows a request while its reply is still waiting.
        log.push_back(entry);
        if (logStream) *logStream << entry.dump() << std::endl;
        // Folders are tried before fixtures, in the order they were added. A GET under a prefix is
        // answered from disk even if a fixture has the same path.
        for (const auto& [prefix, folder] : folders) {
            if (request.method == "GET" && request.path.starts_with(prefix)) {
                lock.unlock();
                serveFile(folder, std::string_view(request.path).substr(prefix.size()), response);
                return;
            }
        }
        auto found = fixtures.end();
        // A menu page may have a fixture of its own under "/newmenu/index?menu_id=ID".
        if (request.has_param("menu_id"))
            found = fixtures.find(request.path + "?menu_id=" + request.get_param_value("menu_id"));
        // For menu_id "12" the page "/newmenu/index?menu_id=12" is tried first, then plain
        // "/newmenu/index". If neither exists, the reply is a success with empty data.
        if (found == fixtures.end()) found = fixtures.find(request.path);
        fixture = found != fixtures.end() ? found->second : Fixture{ok(nlohmann::json::object()), {}, 0, false};
        // An order counts only if the client is told of it, so raw and dropped replies are left
        // out, and rememberPurchase also wants the reply's code to be "200".
        if (request.path == "/neworder/index" && !fixture.rawBody && !fixture.drop && signOk == true)
            rememberPurchase(form, fixture.reply);
        // The account's online time is what its signed reports account for.
        if (request.path == "/boot/online" && signOk == true) ++onlineReports[query.value("role_id", "")];
        if (request.path == "/newmenu/index" && accountView) applyAccountFacts(fixture.reply, accountFacts(query.value("role_id", "")));
        // A holiday's rewards are claimed within its dates only.
        if (request.path == "/getprop/holiday" && form.is_object()) {
            // With dates "12.28" to "01.04", a claim on 15 June gets code "201". A menu without
            // its own page, or a page without readable dates, gives no verdict, which does not
            // equal false, so the claim goes through.
            const auto page = fixtures.find("/newmenu/index?menu_id=" + form.value("menu_id", ""));
            if (page != fixtures.end() && withinHolidayDates(page->second.reply, fakeservers::today()) == false)
                fixture.reply = {{"code", "201"}, {"msg", "不在活动时间内"}, {"data", nlohmann::json::object()}};
        }
        // The wait releases the mutex, so other requests are served meanwhile. When the fake is
        // destroyed it ends early and the reply is sent at once.
        if (fixture.delaySeconds > 0)
            released.wait_for(lock, std::chrono::duration<double>(fixture.delaySeconds), [this] { return stopping; });
    }
    if (fixture.drop) {
        // The head promises a body that never comes.
        response.set_content_provider(64, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
        return;
    }
    if (fixture.rawBody) {
        response.set_content(*fixture.rawBody, "text/plain");
        return;
    }
    // Every text of the reply that names kSelf names this server instead, as the request reached it.
    fakeservers::replaceSelf(fixture.reply, "http://" + request.get_header_value("Host"));
    response.set_content(fixture.reply.dump(), "application/json");
}

// Without this, menu pages are sent exactly as their fixtures hold them. loadFixtureFile calls it
// after a successful load.
void FakeMallServer::answerAsTheAccountStands() {
    std::lock_guard lock(state_->mutex);
    state_->accountView = true;
}

// Adds to the same counters as signed "/boot/online" requests, so a role can start with time
// behind it: 30 reports at 120 seconds are 3600 seconds, or 60 minutes.
void FakeMallServer::addOnlineReports(const std::string& role, long long count) {
    std::lock_guard lock(state_->mutex);
    state_->onlineReports[role] += count;
}

// Returns nothing on success and the reason on failure. Day markers are replaced once, at load, so
// a server left running past midnight keeps the dates of the day it loaded the file.
std::optional<std::string> loadFixtureFile(FakeMallServer& fake, const std::filesystem::path& file) {
    std::string problem;
    std::optional<nlohmann::json> read = fakeservers::readFixtureFile(file.string(), &problem);
    if (!read) return problem;
    // Dates the fixtures give around the day the server runs.
    fakeservers::replaceDays(*read, fakeservers::today());
    const nlohmann::json& replies = *read;
    if (!replies.is_object()) return file.string() + " is not a JSON object of replies by path";
    // All entries are checked before the first is stored, so a refused file leaves the fake
    // unchanged.
    for (const auto& [path, reply] : replies.items())
        if (path.empty() || path[0] != '/' || !reply.is_object())
            return file.string() + ": \"" + path + "\" needs a path starting with / and an object";
    // A path may carry "?menu_id=ID" to give one menu its own page. A path that is already known
    // has its reply replaced, so of several files the last one loaded wins.
    for (const auto& [path, reply] : replies.items()) fake.setReply(path, reply);
    fake.answerAsTheAccountStands();
    return std::nullopt;
}

}  // namespace fakemall
