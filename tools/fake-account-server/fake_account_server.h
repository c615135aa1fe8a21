// A loopback stand-in for the account server: scrambled bodies both ways with the key table it is
// given, form posts, routes by exact-case path, programmable state (accounts, codes, sub-accounts,
// notice, pay ways, balances, orders that settle after some polls), replies and faults set per
// path, and a transcript of every decoded request. Installs into any cpp-httplib server (plain
// or TLS); thread-safe.
#pragma once

#include "sdk/hv/core/settings.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace hv::fake {

struct RecordedRequest {
    std::string path;       // without the leading "/"
    bool scrambled = false;  // a scrambled post; else a form post or a GET
    std::string method;
    std::string contentType;
    // The decoded parameters (an object of texts); null when a scrambled body did not decode.
    nlohmann::json params;
};

enum class Fault {
    ServerErrorWithBody,  // status 500 whose body is the reply as usual
    PlainJson,            // the reply as plain JSON text, not scrambled
    EmptyBody,            // status 200 with nothing in it
    DropConnection,       // headers promise a body, then the connection closes
    SlowReply,            // the reply after `slowReplyMillis`
    HeldReply,            // the request served at once (a payment taken), its reply held until released
};

// One balance's bills: rows of "time", "money" and "remark", oldest first, received and spent.
struct FakeLedgerLog {
    nlohmann::json received = nlohmann::json::array();
    nlohmann::json spent = nlohmann::json::array();
};

struct FakeAccount {
    std::string password;
    std::string token;
    std::vector<std::string> subAccounts;
    // The role played with a sub-account, by its name: "rolename", "rolelevel", "zonename".
    std::map<std::string, nlohmann::json> subRoles;
    // The balances, and their bills: a balance payment takes from its balance and adds a spent row.
    std::string ptb = "0", vouchers = "0", starCoins = "0";
    FakeLedgerLog ptbLog, voucherLog, starCoinLog;
    // The coupons held, newest first: "cid", "coupon_name", "coupon_money", "pay_money", "gamename",
    // "gid", "end_time", and "status" "1" while usable, "0" once a payment used it.
    nlohmann::json coupons = nlohmann::json::array();
    // The user centre's profile: the bound phone ("" for none), the real-name flag, unread
    // messages, and the display names given to sub-accounts.
    std::string mobile;
    std::string idCard = "0";
    std::string unread = "0";
    std::map<std::string, std::string> subNicknames;
    // The user centre's nickname and the addresses of its avatar, VIP and title-level badges.
    std::string nickname, avatar, vipPicture, titlePicture;
};

class FakeAccountServer {
public:
    explicit FakeAccountServer(KeyTable keys);

    // Routes every path of the server on `server`, below `prefix` ("/" or "/api/").
    void install(httplib::Server& server, const std::string& prefix = "/");

    // State.
    void addAccount(const std::string& userName, const std::string& password);
    std::optional<FakeAccount> account(const std::string& userName) const;
    // Changes a known account; false when there is none of that name.
    bool updateAccount(const std::string& userName, const std::function<void(FakeAccount&)>& change);
    void setBalances(const std::string& userName, const std::string& ptb, const std::string& vouchers,
                     const std::string& starCoins);
    // The code that a verification-code request for the phone issues.
    void setIssuedCode(const std::string& phone, const std::string& code);
    std::optional<std::string> issuedCode(const std::string& phone) const;
    void setNotice(nlohmann::json data);
    // A sub-account of the user, named "<user>_<n>" in the order added.
    void addSubAccount(const std::string& userName, const std::string& nickname);
    // Logins from now on ask for the real-name form ("rz" 1, status "0") until a verification passes.
    void setRealNameAsked(bool asked);
    // The pay-ways reply's "data" and "discount"; its balances are the asking account's.
    void setPayWays(nlohmann::json data, nlohmann::json discount = nullptr);
    // The play-time reply's "z" and "b".
    void setPlayTimeReply(nlohmann::json code, std::string message);
    // Orders made from now on settle at the poll after this many unconfirmed ones.
    void setPollsUntilPaid(int polls);

    // Web payment orders from now on get a stand-in payment page of this server (at `baseAddress`,
    // the address the server is installed under) instead of an address that loads nothing. The
    // page hands over to "<paymentScheme>://pay?order=…" by a link, or by an HTTP redirect when
    // `redirect` is set; pages run no script.
    void setPaymentPages(std::string baseAddress, std::string paymentScheme, bool redirect);
    // The rows of a user-centre list path, served `perPage` at a time by "pagecode" in the shape
    // the path replies in (the coupon centre's all at once). Taking a coupon marks its row taken
    // ("is_get" "1") and a read mark marks a message read ("status" "1").
    // A like marks a comment of the comments list liked ("isgood" 1, "good" raised, once); a
    // posted comment or reply is answered "a" 1, or "a" 0 when its "content" is empty.
    void setListRows(const std::string& path, nlohmann::json rows, int perPage = 10);
    nlohmann::json listRows(const std::string& path) const;

    // A reply set for the path replaces the state-driven one (scrambled or plain as the path is).
    void setReply(const std::string& path, nlohmann::json reply);
    // The state-driven reply again.
    void clearReply(const std::string& path);
    // A form path's reply as raw bytes with a content type.
    void setRawFormReply(const std::string& path, std::string body, std::string contentType, int status = 200);
    // A web page the SDK opens (tasks, customer service, agreements), served as HTML at the path.
    void setPage(const std::string& path, std::string html);
    void setFault(const std::string& path, Fault fault);
    void clearFault(const std::string& path);
    void setSlowReplyMillis(int millis);
    // Replies held by HeldReply at the moment, and their release; a reply is held a minute at most.
    int heldReplies() const;
    void releaseHeldReplies();

    std::vector<RecordedRequest> transcript() const;
    // The last request to the path; none when there was none.
    std::optional<RecordedRequest> lastRequest(const std::string& path) const;
    void clearTranscript();

    // A reply body as the real server writes it.
    std::string encodeReply(const nlohmann::json& reply) const;
    // A request body's parameters, also when its Base64 is in lines; none when it does not decode.
    std::optional<nlohmann::json> decodeRequest(const std::string& body) const;

private:
    void handle(const httplib::Request& request, httplib::Response& response, const std::string& path);
    nlohmann::json answer(const std::string& path, const nlohmann::json& params);
    nlohmann::json makeOrder(const std::string& userName, const std::string& prefix);
    static nlohmann::json subAccountEntries(const std::string& userName, const FakeAccount& account);
    // What the account holds and spends: balances, bills, coupons and the balance payments; none
    // for other paths.
    std::optional<nlohmann::json> answerLedger(const std::string& path, const nlohmann::json& params);
    // A coupon of the coupon centre's row, taken by the user (once).
    void holdCoupon(const std::string& userName, const nlohmann::json& row);
    // One fewer unread message on the account's home page (never below none). Under the mutex.
    void lowerUnread(const std::string& userName);
    // The state-driven lists and the requests that change them; none for other paths.
    std::optional<nlohmann::json> answerList(const std::string& path, const nlohmann::json& params);
    struct ListState {
        nlohmann::json rows;
        int perPage;
    };
    std::map<std::string, ListState> lists_;

    KeyTable keys_;
    mutable std::mutex mutex_;
    std::map<std::string, FakeAccount> accounts_;
    std::map<std::string, std::string> codes_;
    nlohmann::json notice_;
    nlohmann::json payWays_ = nlohmann::json::array();
    nlohmann::json payDiscount_;
    nlohmann::json playTimeCode_ = 1;
    std::string playTimeMessage_;
    int pollsUntilPaid_ = 0;
    bool realNameAsked_ = false;
    // Orders waiting for the poll, by user: polls still unconfirmed.
    std::map<std::string, int> pendingOrders_;
    int nextOrder_ = 1;
    std::map<std::string, nlohmann::json> replies_;
    struct RawReply {
        std::string body, contentType;
        int status;
    };
    std::map<std::string, RawReply> rawReplies_;
    std::map<std::string, Fault> faults_;
    int slowReplyMillis_ = 2000;
    std::condition_variable heldRelease_;
    int heldReplies_ = 0;
    unsigned heldReleases_ = 0;
    struct PaymentPages {
        std::string baseAddress, scheme;
        bool redirect = false;
    };
    std::optional<PaymentPages> paymentPages_;
    void servePaymentPage(const std::string& order, httplib::Response& response) const;
    std::string webPayAddress(const std::string& fallback, const std::string& order) const;
    std::vector<RecordedRequest> transcript_;
};

// A reply's list cut to the page "pagecode" asks for: its rows, the page and the number of pages.
struct ListPage {
    nlohmann::json rows;
    std::int64_t page, total;
};
ListPage pageOfRows(const nlohmann::json& rows, int perPage, const nlohmann::json& params);

// An amount as the server writes it: at most two decimals, none trailing ("20.5", "84").
std::string moneyText(double amount);

// Loads a fixture file into the server (the program's --fixtures: "accounts", "notice",
// "realNameAsked", "payWays", "lists", "pages", "replies", "paymentPages", "pollsUntilPaid"),
// "$SELF" in any of its texts naming `selfAddress` ("http://127.0.0.1:PORT"). The reason when it
// is not a fixture file.
std::optional<std::string> loadFixtureFile(FakeAccountServer& fake, const std::filesystem::path& file,
                                           const std::string& selfAddress);

}  // namespace hv::fake
