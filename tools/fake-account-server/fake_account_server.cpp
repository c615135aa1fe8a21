// The loopback account server: routing, the scrambled and form bodies, and the state-driven replies.
#include "fake-account-server/fake_account_server.h"

#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/core/scrambler.h"

#include "platform/foundation/base64.h"
#include "platform/foundation/gzip.h"
#include "platform/foundation/percent_encoding.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

namespace hv::fake {
namespace {

// These paths take form posts and answer in plain JSON. A POST to a known path that is not listed
// here is decoded and answered as scrambled, so a new form endpoint must be added to this set as
// well as to the endpoint list.
const std::set<std::string_view> kFormPaths = {
    path::kLoginRecord,     path::kVerificationCode,  path::kMessageRead,     path::kPtbReceived,
    path::kPtbSpent,        path::kVouchersReceived,  path::kVouchersSpent,   path::kStarCoinsReceived,
    path::kStarCoinsSpent,  path::kBookings,          path::kMyBookings,      path::kCouponsOnOffer,
    path::kMyCoupons,       path::kWelfare,           path::kActivities,      path::kGiftCodes,
    path::kServerList,      path::kStrategies,        path::kComments,        path::kCommentReplies,
    path::kPostComment,     path::kLikeComment,       path::kMessages,        path::kAlipayAppOrder,
    path::kAlipayAppOrderOther,
};

bool isFormPath(const std::string& path) { return kFormPaths.contains(path); }

// The gate that handle uses for its 404. The game detail path is tested on its own, next to the
// search through the endpoint list.
bool isKnownPath(const std::string& path) {
    return path == path::kGameDetail ||
           std::find(kEndpointPaths.begin(), kEndpointPaths.end(), path) != kEndpointPaths.end();
}

// A missing key and a value that is not text both read as "". A null params, left by a body that
// did not decode, has no keys either, so every lookup on it gives "" and nothing throws.
std::string param(const nlohmann::json& params, const char* key) {
    const auto found = params.find(key);
    return found != params.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A signed order string for the payment app: a label the tests recognise, then the order's number
// among the signed fields, as the payment app and its return name it.
std::string signedOrder(std::string_view label, const std::string& order) {
    // With label "signed-order-" and order "H7" this gives signed-order-H7&out_trade_no="H7".
    return std::string(label) + order + "&out_trade_no=\"" + order + "\"";
}

// The role played with the sub-account: its name, level and server, empty when none is known.
nlohmann::json roleOf(const FakeAccount& account, const std::string& sub) {
    // The key is the name stored in subAccounts, not the numbered "<user>_<n>" form. Callers merge
    // the result into a list entry, so the fallback keeps the three fields present even when no
    // role is known.
    const auto found = account.subRoles.find(sub);
    if (found != account.subRoles.end()) return found->second;
    return {{"rolename", ""}, {"zonename", ""}, {"rolelevel", ""}};
}

}  // namespace

FakeAccountServer::FakeAccountServer(KeyTable keys) : keys_(keys) {}

void FakeAccountServer::install(httplib::Server& server, const std::string& prefix) {
    // The text after the prefix is captured and becomes the path: below "/api/", a request for
    // "/api/x" is handled as "x". The prefix is read as part of the regular expression. The
    // handlers capture this object, so it must outlive the server's use of them.
    const std::string pattern = prefix + "(.*)";
    const auto route = [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response, request.matches[1]);
    };
    // Before the catch-all: the stand-in payment pages.
    server.Get(prefix + "paypage/([A-Za-z0-9]+)", [this](const httplib::Request& request, httplib::Response& response) {
        servePaymentPage(request.matches[1], response);
    });
    server.Post(pattern, route);
    server.Get(pattern, route);
}

void FakeAccountServer::setPaymentPages(std::string baseAddress, std::string paymentScheme, bool redirect) {
    std::lock_guard lock(mutex_);
    paymentPages_ = PaymentPages{std::move(baseAddress), std::move(paymentScheme), redirect};
}

// Reads paymentPages_ without locking, because answer calls it with the mutex already held and
// std::mutex cannot be locked twice by one thread. The base address must end in "/", since
// "paypage/" is appended to it directly.
std::string FakeAccountServer::webPayAddress(const std::string& fallback, const std::string& order) const {
    return paymentPages_ ? paymentPages_->baseAddress + "paypage/" + order : fallback + order;
}

void FakeAccountServer::servePaymentPage(const std::string& order, httplib::Response& response) const {
    // The settings are copied under the lock, and the page is then built from the copy without
    // holding up other requests. Until setPaymentPages has been called there is nothing to copy
    // and the page is a 404.
    std::optional<PaymentPages> pages;
    {
        std::lock_guard lock(mutex_);
        pages = paymentPages_;
    }
    if (!pages) {
        response.status = 404;
        return;
    }
    // The order is not looked up among the pending ones, and opening the page does not settle it;
    // only the status polls in answer do that.
    const std::string handOver = pages->scheme + "://pay?order=" + order;
    if (pages->redirect) {
        response.set_redirect(handOver);
        return;
    }
    response.set_content("<html><head><title>收银台</title></head><body><p>订单 " + order + "</p><a href=\"" + handOver +
                             "\">打开支付应用</a></body></html>",
                         "text/html; charset=utf-8");
}

// The steps run in a fixed order: JSON text, Base64, scrambling, then gzip. decodeRequest undoes
// the same layers from the outside in, so a change to one side needs the matching change in the
// other.
std::string FakeAccountServer::encodeReply(const nlohmann::json& reply) const {
    const std::string text = scrambleText(platform::base64Encode(reply.dump()), keys_);
    const platform::GzipResult zipped =
        platform::gzipCompress(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    return std::string(zipped.bytes.begin(), zipped.bytes.end());
}

// Any layer that fails ends the decoding with nullopt, which handle records as null params.
// Neither this nor encodeReply takes the mutex.
std::optional<nlohmann::json> FakeAccountServer::decodeRequest(const std::string& body) const {
    const platform::GzipResult plain =
        platform::gzipDecompress(std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
    if (!plain.ok) return std::nullopt;
    const std::string text(plain.bytes.begin(), plain.bytes.end());
    // The scrambled text must start with "x" and end with "y". The length is tested first because
    // front and back need a string that is not empty.
    if (text.size() < 2 || text.front() != 'x' || text.back() != 'y') return std::nullopt;
    std::optional<std::string> base64 = unscrambleText(text, keys_);
    if (!base64) return std::nullopt;
    // The client writes its Base64 in lines.
    std::erase_if(*base64, [](char c) { return c == '\r' || c == '\n'; });
    const auto bytes = platform::base64DecodeStrict(*base64);
    if (!bytes) return std::nullopt;
    // The final false turns parse exceptions off; bad JSON comes back as a discarded value
    // instead, which the next line turns into nullopt.
    nlohmann::json value = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

// A request passes through these steps: path check, decoding, recording, raw reply, state-driven
// answer, fault. The mutex is taken only for short stretches and is free when answer is called,
// because answer locks it itself.
void FakeAccountServer::handle(const httplib::Request& request, httplib::Response& response, const std::string& path) {
    bool page = false;
    {
        std::lock_guard lock(mutex_);
        // A path with a raw reply is served even when it is not a known endpoint, which is how web
        // pages get their own addresses.
        page = rawReplies_.contains(path);
    }
    if (!page && !isKnownPath(path)) {
        response.status = 404;
        return;
    }
    RecordedRequest recorded;
    recorded.path = path;
    recorded.method = request.method;
    recorded.contentType = request.get_header_value("Content-Type");
    // A GET counts as unscrambled on every path, so it is answered in plain JSON even where a POST
    // would be scrambled.
    recorded.scrambled = !isFormPath(path) && request.method == "POST";
    if (recorded.scrambled) {
        // A body that does not decode is still recorded and answered; the reply is then worked out
        // as if every parameter were empty.
        recorded.params = decodeRequest(request.body).value_or(nlohmann::json());
    } else {
        recorded.params = nlohmann::json::object();
        const std::string fields = request.method == "POST" ? request.body : std::string();
        if (auto decoded = platform::formDecode(fields))
            for (auto& [name, value] : *decoded) recorded.params[name] = value;
        // Written after the body's fields, so these replace a body field of the same name, and the
        // last of a repeated name stays.
        for (const auto& [name, value] : request.params) recorded.params[name] = value;
    }

    std::optional<Fault> fault;
    std::optional<RawReply> raw;
    int slowMillis = 0;
    {
        std::lock_guard lock(mutex_);
        // Recorded before any reply is made, so the request shows in the transcript even when its
        // reply is then dropped, delayed or held. The fault and raw reply are copied under the
        // same lock, and later changes to them do not affect this request.
        transcript_.push_back(recorded);
        if (const auto found = faults_.find(path); found != faults_.end()) fault = found->second;
        if (const auto found = rawReplies_.find(path); found != rawReplies_.end()) raw = found->second;
        slowMillis = slowReplyMillis_;
    }
    // A raw reply wins over both a fault and a set reply. It returns before answer runs, so the
    // request changes no accounts, codes or orders.
    if (raw) {
        response.status = raw->status;
        response.set_content(raw->body, raw->contentType);
        return;
    }
    // Runs even when a fault is set: an order is made or a token renewed although the client may
    // never see the reply. The fault only changes how the finished reply is delivered.
    const nlohmann::json reply = answer(path, recorded.params);
    const std::string contentType = recorded.scrambled ? "text/html; charset=utf-8" : "application/json";
    std::string body = recorded.scrambled ? encodeReply(reply) : reply.dump();
    if (!fault) {
        response.set_content(body, contentType);
        return;
    }
    switch (*fault) {
    case Fault::ServerErrorWithBody:
        response.status = 500;
        response.set_content(body, contentType);
        break;
    case Fault::PlainJson: response.set_content(reply.dump(), "application/json"); break;
    case Fault::EmptyBody: response.set_content("", contentType); break;
    case Fault::DropConnection:
        // The promised length is 100 bytes more than the body, and the provider returns false on
        // its first call without writing anything, so the client gets headers and then a broken
        // connection.
        response.set_content_provider(body.size() + 100, contentType,
                                      [](size_t, size_t, httplib::DataSink&) { return false; });
        break;
    case Fault::SlowReply:
        // Sleeps without the mutex, so other requests are still served meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(slowMillis));
        response.set_content(body, contentType);
        break;
    case Fault::HeldReply: {
        std::unique_lock lock(mutex_);
        // Each held reply waits for the next release after its own arrival. If 4 releases have
        // happened, it waits for the count to reach 5, so an earlier release does not let it
        // through and one release frees all replies held at that moment. The wait gives up the
        // mutex, so other requests and the release itself can proceed.
        const unsigned release = heldReleases_ + 1;
        ++heldReplies_;
        // Capped, so that a test that never releases still lets its server stop.
        heldRelease_.wait_for(lock, std::chrono::minutes(1), [&] { return heldReleases_ >= release; });
        // Reached after a release or after the time limit; the reply is sent in both cases.
        --heldReplies_;
        response.set_content(body, contentType);
        break;
    }
    }
}

// The caller must hold the mutex. Each user has one pending entry, so a new order restarts that
// user's poll count. The counter is shared with top-ups and login tokens, so order numbers are
// unique but may skip: with the counter at 7, prefix "H" gives "H7".
nlohmann::json FakeAccountServer::makeOrder(const std::string& userName, const std::string& prefix) {
    pendingOrders_[userName] = pollsUntilPaid_;
    return prefix + std::to_string(nextOrder_++);
}

nlohmann::json FakeAccountServer::subAccountEntries(const std::string& userName, const FakeAccount& account) {
    // The fields the login chooser and the user centre's list read; the last one added was used last.
    nlohmann::json data = nlohmann::json::array();
    for (size_t i = 0; i < account.subAccounts.size(); ++i) {
        // Numbers start at 1. For user "u" with two sub-accounts, the entries are "u_1" with
        // lasttime "0" and "u_2" with lasttime "1", and the second login_time is one second later.
        const std::string sub = userName + "_" + std::to_string(i + 1);
        nlohmann::json entry = {{"nickname", account.subAccounts[i]}, {"username", sub}, {"sign", "sign-" + sub},
                                {"login_time", std::to_string(1700000000 + i)},
                                {"lasttime", i + 1 == account.subAccounts.size() ? "1" : "0"}};
        // The role is looked up by the stored name, not by the numbered username, and its fields
        // are merged into the entry.
        entry.update(roleOf(account, account.subAccounts[i]));
        data.push_back(std::move(entry));
    }
    return data;
}

// An unknown user is created here with an empty password. Names are not checked for duplicates; a
// repeated one gets its own number.
void FakeAccountServer::addSubAccount(const std::string& userName, const std::string& nickname) {
    std::lock_guard lock(mutex_);
    accounts_[userName].subAccounts.push_back(nickname);
}

// One flag for the whole server, not one per account.
void FakeAccountServer::setRealNameAsked(bool asked) {
    std::lock_guard lock(mutex_);
    realNameAsked_ = asked;
}

// Sources are tried in order: a reply set for the path, the lists, the ledger, then the branches
// below. A set reply therefore skips every state change. The mutex is held until the return, so
// nothing called from here may lock it again.
nlohmann::json FakeAccountServer::answer(const std::string& path, const nlohmann::json& params) {
    std::lock_guard lock(mutex_);
    if (const auto found = replies_.find(path); found != replies_.end()) return found->second;
    if (auto list = answerList(path, params)) return *list;
    if (auto ledger = answerLedger(path, params)) return *ledger;
    const auto p = [&](const char* key) { return param(params, key); };
    // Shared by the three logins, so their successful replies have the same shape. "rz" and "nrz"
    // are opposites: 1 and "0" while the real-name form is asked for, 0 and "1" otherwise.
    const auto loginReply = [&](const std::string& user, const FakeAccount& account) {
        return nlohmann::json{{"z", 1},        {"x", "登录成功"}, {"b", user},          {"c", account.password},
                              {"d", "sign-" + user}, {"e", "1600000000"}, {"sid", "sid-" + user},
                              {"url", "http://box.invalid/" + user}, {"rz", realNameAsked_ ? 1 : 0},
                              {"nrz", realNameAsked_ ? "0" : "1"}, {"isck", "1"}, {"tk", account.token}};
    };
    if (path == path::kPasswordLogin) {
        const auto found = accounts_.find(p("z"));
        // An unknown user and a wrong password get the same reply. A successful password login
        // sends the account's present token without renewing it, and that token may be empty.
        if (found == accounts_.end() || found->second.password != p("b")) return {{"z", 0}, {"x", "用户名或密码错误"}};
        return loginReply(found->first, found->second);
    }
    if (path == path::kPhoneCodeLogin) {
        const auto code = codes_.find(p("z"));
        if (code == codes_.end() || code->second != p("i")) return {{"z", 0}, {"x", "验证码错误"}};
        // The first login with a phone creates its account, with an empty password. The code stays
        // in codes_, so it can be used again.
        FakeAccount& account = accounts_[p("z")];
        account.token = "tk-" + std::to_string(nextOrder_++);
        return loginReply(p("z"), account);
    }
    if (path == path::kNoPasswordLogin) {
        const auto found = accounts_.find(p("z"));
        // The check for an empty token matters: an account that has none would otherwise match a
        // request that sends none.
        if (found == accounts_.end() || found->second.token.empty() || found->second.token != p("tk"))
            return {{"z", 0}, {"x", "登录已失效"}};
        // Each success replaces the token, so a client must keep the one from the latest reply;
        // the one it just sent is refused next time.
        found->second.token = "tk-" + std::to_string(nextOrder_++);
        return loginReply(found->first, found->second);
    }
    if (path == path::kVerificationCode) {
        // A code set earlier through setIssuedCode is kept, and "1234" is stored only when the
        // phone has none. A request without a number stores its code under "", where the unbind
        // branch looks for it.
        codes_.try_emplace(p("sj"), "1234");
        return {{"a", 1}, {"b", "ok"}};
    }
    if (path == path::kForgetPassword) {
        const auto code = codes_.find(p("phone"));
        if (code == codes_.end() || code->second != p("yzm")) return {{"a", 0}, {"b", "验证码错误"}};
        // Only an existing account is changed. A right code for a phone without an account still
        // answers success, and no account is created.
        if (const auto found = accounts_.find(p("phone")); found != accounts_.end()) found->second.password = p("password");
        return {{"a", 1}, {"b", "修改成功"}};
    }
    if (path == path::kRegister) {
        // A name counts as taken however its account came about, including through setBalances or
        // addSubAccount.
        if (p("z").empty() || accounts_.contains(p("z"))) return {{"z", 0}, {"d", "用户名已存在"}};
        accounts_[p("z")].password = p("b");
        return {{"z", 1}, {"b", p("z")}, {"c", p("b")}};
    }
    if (path == path::kRealNameCheck) {
        // The submitted details are not examined. The flag is cleared for the whole server, even
        // when the named account does not exist.
        realNameAsked_ = false;
        // The account's profile shows it verified from now on.
        if (const auto found = accounts_.find(p("i")); found != accounts_.end()) found->second.idCard = "1";
        return {{"z", 1}, {"b", "认证成功"}, {"nrz", "1"}, {"frz", 0}};
    }
    if (path == path::kLoginNotice) {
        // The notice is null until setNotice is called, and setting it to null again returns to
        // this reply.
        if (notice_.is_null()) return {{"code", 0}, {"msg", "无公告"}};
        return {{"code", 1}, {"msg", "ok"}, {"data", notice_}};
    }
    if (path == path::kLogout) return {{"z", 1}, {"b", "ok"}};
    if (path == path::kSetRole) return {{"code", 1}, {"msg", "ok"}};
    if (path == path::kPlayTime) return {{"z", playTimeCode_}, {"b", playTimeMessage_}};
    if (path == path::kMySubAccounts) {
        const auto found = accounts_.find(p("username"));
        if (found == accounts_.end()) return {{"a", 0}, {"b", "用户不存在"}};
        nlohmann::json list = nlohmann::json::array();
        for (const std::string& name : found->second.subAccounts) {
            const auto nick = found->second.subNicknames.find(name);
            // Here "username" is the stored name itself, and the nickname falls back to it until a
            // rename has set another.
            nlohmann::json entry = {{"username", name},
                                    {"nickname", nick == found->second.subNicknames.end() ? name : nick->second},
                                    {"lasttime", "0"}};
            entry.update(roleOf(found->second, name));
            list.push_back(std::move(entry));
        }
        return {{"a", 1}, {"b", "ok"}, {"c", list}};
    }
    if (path == path::kRenameSubAccount) {
        const auto found = accounts_.find(p("username"));
        if (found == accounts_.end()) return {{"a", 0}, {"b", "用户不存在"}};
        auto& subs = found->second.subAccounts;
        if (std::find(subs.begin(), subs.end(), p("xiaohao")) == subs.end()) return {{"a", 0}, {"b", "小号不存在"}};
        // Only the display name changes. The stored name stays as it is, because roles and later
        // renames are looked up by it.
        found->second.subNicknames[p("xiaohao")] = p("nickname");
        return {{"a", 1}, {"b", "修改成功"}};
    }
    if (path == path::kBindPhone) {
        // The code must have been issued for the new number, not for one bound before. It is not
        // removed after use.
        const auto found = accounts_.find(p("username"));
        const auto code = codes_.find(p("tel"));
        if (found == accounts_.end() || code == codes_.end() || code->second != p("newcode"))
            return {{"a", 0}, {"b", "验证码错误"}};
        found->second.mobile = p("tel");
        return {{"a", 1}, {"b", "绑定成功"}};
    }
    if (path == path::kUnbindPhone) {
        // The unbind code goes to the bound phone, asked for without a number.
        const auto found = accounts_.find(p("username"));
        // The empty key is where a code request with no "sj" puts its code. Without such a
        // request, or a code set for "", the unbinding fails.
        const auto code = codes_.find("");
        if (found == accounts_.end() || code == codes_.end() || code->second != p("code"))
            return {{"a", 0}, {"b", "验证码错误"}};
        found->second.mobile.clear();
        return {{"a", 1}, {"b", "解绑成功"}};
    }
    if (path == path::kSubAccountsAtLogin || path == path::kMySubAccounts) {
        // An unknown user gets the same reply as one without sub-accounts: "code" 1 with an empty
        // list.
        nlohmann::json data = nlohmann::json::array();
        if (const auto found = accounts_.find(p("z")); found != accounts_.end())
            data = subAccountEntries(found->first, found->second);
        return {{"code", 1}, {"msg", data.empty() ? "暂无小号" : "ok"}, {"data", data}};
    }
    if (path == path::kAddSubAccount) {
        const auto found = accounts_.find(p("z"));
        if (found == accounts_.end()) return {{"code", 0}, {"msg", "用户不存在"}};
        // The whole list is returned, with the new sub-account last and therefore the one marked
        // as used last.
        found->second.subAccounts.push_back(p("x"));
        return {{"code", 1}, {"msg", "ok"}, {"data", subAccountEntries(found->first, found->second)}};
    }
    if (path == path::kLoginRecord) {
        const auto found = accounts_.find(p("username"));
        if (found == accounts_.end()) return {{"a", 0}, {"b", "用户不存在"}};
        return {{"a", 1}, {"b", "ok"}};
    }
    if (path == path::kWebPayOrder || path == path::kWxOrder || path == path::kWxOrderOther ||
        path == path::kAlipayAppOrder || path == path::kAlipayAppOrderOther) {
        const bool wx = path == path::kWxOrder || path == path::kWxOrderOther;
        // strtod gives 0 for empty or non-numeric text, so a missing amount counts as free: "0.00"
        // is free, "6" is not. A free request returns before makeOrder, so it leaves no pending
        // order and uses no number.
        const bool free = std::strtod(p("b").c_str(), nullptr) <= 0;
        // The two wx paths answer in "code", "msg" and "data"; the others answer in "z", "b" and
        // "c".
        if (wx) {
            if (free) return {{"code", 11}, {"msg", "无需支付"}};
            return {{"code", 1}, {"msg", "ok"}, {"data", webPayAddress("http://pay.invalid/wx/", makeOrder(p("c"), "W").get<std::string>())}};
        }
        if (free) return {{"z", 11}, {"b", "无需支付"}};
        // The order is stored under the user name in "c", and a status poll must send the same
        // name in "z" to find it.
        const std::string order = makeOrder(p("c"), "H").get<std::string>();
        if (path == path::kWebPayOrder) return {{"z", 1}, {"b", "ok"}, {"c", webPayAddress("http://pay.invalid/h5/", order)}};
        return {{"z", 1}, {"b", "ok"}, {"c", signedOrder("signed-order-", order)}};
    }
    // Top-ups take a number from the shared counter but add no pending order, so status polls do
    // not find them.
    if (path == path::kTopUpAlipay)
        return {{"z", 1}, {"b", "ok"}, {"c", signedOrder("signed-topup-", "T" + std::to_string(nextOrder_++))}};
    if (path == path::kTopUpWx)
        return {{"z", 1}, {"b", "ok"}, {"c", webPayAddress("http://pay.invalid/topup/", "T" + std::to_string(nextOrder_++))}};
    if (path == path::kOrderStatus) {
        const auto found = pendingOrders_.find(p("z"));
        if (found == pendingOrders_.end()) return {{"z", "0"}, {"b", "无订单"}};
        // The count is tested and then lowered. With pollsUntilPaid_ at 2, the first two polls
        // read 2 and 1 and answer unpaid; the third reads 0, answers paid and removes the order; a
        // fourth finds no order. With 0, the first poll settles it.
        if (found->second-- > 0) return {{"z", "0"}, {"b", "未支付"}};
        pendingOrders_.erase(found);
        return {{"z", "1"}, {"b", "支付成功"}};
    }
    if (path == path::kServiceContacts)
        return {{"code", "1"}, {"msg", "ok"}, {"data", {{"b", "10001"}, {"z", "400-000"}, {"d", "ok"}}}};
    if (path == path::kPayRecords) return {{"code", "1"}, {"msg", "ok"}, {"data", nlohmann::json::array()}};
    // For known paths that no branch handles: a failure written in all the reply shapes used
    // above, so a client reading "a", "code" or "z" finds 0.
    return {{"a", 0}, {"b", "暂无数据"}, {"code", 0}, {"msg", "暂无数据"}, {"z", 0}};
}

// On an existing account this changes the password only; balances, token and sub-accounts stay.
void FakeAccountServer::addAccount(const std::string& userName, const std::string& password) {
    std::lock_guard lock(mutex_);
    accounts_[userName].password = password;
}

// Returns a copy, so it does not follow later changes; use updateAccount to change the stored one.
std::optional<FakeAccount> FakeAccountServer::account(const std::string& userName) const {
    std::lock_guard lock(mutex_);
    const auto found = accounts_.find(userName);
    if (found == accounts_.end()) return std::nullopt;
    return found->second;
}

// Creates the account when the name is unknown, unlike updateAccount. The bills are not touched,
// so they need not add up to the new balances.
void FakeAccountServer::setBalances(const std::string& userName, const std::string& ptb, const std::string& vouchers,
                                    const std::string& starCoins) {
    std::lock_guard lock(mutex_);
    FakeAccount& account = accounts_[userName];
    account.ptb = ptb, account.vouchers = vouchers, account.starCoins = starCoins;
}

void FakeAccountServer::setIssuedCode(const std::string& phone, const std::string& code) {
    std::lock_guard lock(mutex_);
    codes_[phone] = code;
}

std::optional<std::string> FakeAccountServer::issuedCode(const std::string& phone) const {
    std::lock_guard lock(mutex_);
    const auto found = codes_.find(phone);
    if (found == codes_.end()) return std::nullopt;
    return found->second;
}

void FakeAccountServer::setNotice(nlohmann::json data) {
    std::lock_guard lock(mutex_);
    notice_ = std::move(data);
}

void FakeAccountServer::setPayWays(nlohmann::json data, nlohmann::json discount) {
    std::lock_guard lock(mutex_);
    payWays_ = std::move(data);
    payDiscount_ = std::move(discount);
}

void FakeAccountServer::setPlayTimeReply(nlohmann::json code, std::string message) {
    std::lock_guard lock(mutex_);
    playTimeCode_ = std::move(code);
    playTimeMessage_ = std::move(message);
}

void FakeAccountServer::setPollsUntilPaid(int polls) {
    std::lock_guard lock(mutex_);
    pollsUntilPaid_ = polls;
}

// The callback runs with the mutex held. It must not call this object's locking methods, which
// would deadlock, and it should not keep the reference for use after it returns.
bool FakeAccountServer::updateAccount(const std::string& userName, const std::function<void(FakeAccount&)>& change) {
    std::lock_guard lock(mutex_);
    const auto found = accounts_.find(userName);
    if (found == accounts_.end()) return false;
    change(found->second);
    return true;
}

// The request is still recorded, and a fault set for the path still applies to this reply.
void FakeAccountServer::setReply(const std::string& path, nlohmann::json reply) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
}

void FakeAccountServer::clearReply(const std::string& path) {
    std::lock_guard lock(mutex_);
    replies_.erase(path);
}

// Takes no lock itself, because setRawFormReply locks the mutex.
void FakeAccountServer::setPage(const std::string& path, std::string html) {
    setRawFormReply(path, std::move(html), "text/html; charset=utf-8");
}

void FakeAccountServer::setRawFormReply(const std::string& path, std::string body, std::string contentType, int status) {
    std::lock_guard lock(mutex_);
    rawReplies_[path] = RawReply{std::move(body), std::move(contentType), status};
}

// The fault applies to every later request on the path until it is cleared or replaced, but not
// while the path has a raw reply.
void FakeAccountServer::setFault(const std::string& path, Fault fault) {
    std::lock_guard lock(mutex_);
    faults_[path] = fault;
}

void FakeAccountServer::clearFault(const std::string& path) {
    std::lock_guard lock(mutex_);
    faults_.erase(path);
}

// The value is read when a request arrives, so a change does not affect a reply that is already
// sleeping.
void FakeAccountServer::setSlowReplyMillis(int millis) {
    std::lock_guard lock(mutex_);
    slowReplyMillis_ = millis;
}

// Wait for this to rise before calling releaseHeldReplies: a release made before the reply is held
// does not count for it.
int FakeAccountServer::heldReplies() const {
    std::lock_guard lock(mutex_);
    return heldReplies_;
}

// The count is raised under the mutex so that a waiting reply cannot miss it between its check and
// its sleep. The notification follows the unlock, so woken threads can take the mutex at once.
void FakeAccountServer::releaseHeldReplies() {
    {
        std::lock_guard lock(mutex_);
        ++heldReleases_;
    }
    heldRelease_.notify_all();
}

std::vector<RecordedRequest> FakeAccountServer::transcript() const {
    std::lock_guard lock(mutex_);
    return transcript_;
}

// Searches from the newest entry back. Requests whose body did not decode are included, with null
// params.
std::optional<RecordedRequest> FakeAccountServer::lastRequest(const std::string& path) const {
    std::lock_guard lock(mutex_);
    for (auto it = transcript_.rbegin(); it != transcript_.rend(); ++it)
        if (it->path == path) return *it;
    return std::nullopt;
}

// Forgets only the recorded requests; accounts, orders, replies and faults stay as they are.
void FakeAccountServer::clearTranscript() {
    std::lock_guard lock(mutex_);
    transcript_.clear();
}

}  // namespace hv::fake
