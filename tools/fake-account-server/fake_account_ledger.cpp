// The fake account server's ledger: each account's balances, bills and coupons as every reply that
// shows them reads them (the user centre's home, the cashier's pay ways and coupons, the balance
// queries, the bills and the own-coupons list), and the balance payments that move them.
#include "fake-account-server/fake_account_server.h"

#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/core/reply_values.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <vector>

namespace hv::fake {
namespace {

using nlohmann::json;

std::string fieldText(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return {};
    return found->is_string() ? found->get<std::string>() : found->dump();
}

// The last day written in a text ("2026.12.02-2027.01.01", "2026-12-02至2027-01-01", "2027-01-01
// 23:59"): four digits, then two groups of one or two digits, each after a '.', '-' or '/'. A text
// without one ends after its last '-'.
std::string lastDay(const std::string& text) {
    const auto digits = [&](size_t at, size_t most) {
        size_t n = 0;
        while (at + n < text.size() && n < most && std::isdigit(static_cast<unsigned char>(text[at + n]))) ++n;
        return n;
    };
    const auto separator = [&](size_t at) { return at < text.size() && (text[at] == '.' || text[at] == '-' || text[at] == '/'); };
    std::string last;
    for (size_t at = 0; at < text.size(); ++at) {
        if (at > 0 && std::isdigit(static_cast<unsigned char>(text[at - 1]))) continue;
        if (digits(at, 5) != 4 || !separator(at + 4)) continue;
        const size_t month = digits(at + 5, 3);
        if (month < 1 || month > 2 || !separator(at + 5 + month)) continue;
        const size_t dayAt = at + 6 + month, day = digits(dayAt, 3);
        if (day < 1 || day > 2) continue;
        last = text.substr(at, dayAt + day - at);
    }
    return last.empty() ? text.substr(text.rfind('-') + 1) : last;
}

double amountOf(const std::string& value) { return std::strtod(value.c_str(), nullptr); }

// Now as the bills write their times.
std::string nowText() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char written[32];
    std::strftime(written, sizeof written, "%Y-%m-%d %H:%M", &local);
    return written;
}

bool usable(const json& coupon) { return boolOfValue(coupon.contains("status") ? &coupon["status"] : nullptr); }

// The kinds a log's dropdown offers, in its order: "screen" n + 1 asks for the kind at n, and 0 (the
// page's opening, under the first kind's title) for the first. Logs without a dropdown list all.
std::vector<std::string_view> kindsOf(std::string_view log) {
    if (log == path::kVouchersReceived) return {"后台代充", "金币兑换", "渠道代充"};
    if (log == path::kVouchersSpent) return {"游戏充值", "代理撤回"};
    if (log == path::kStarCoinsReceived) return {"后台发放", "金币兑换"};
    return {};
}

// A bill's kind: its "kind", else its remark.
std::string kindOfBill(const json& row) { return row.contains("kind") ? fieldText(row, "kind") : fieldText(row, "remark"); }

// The log's rows of the kind "screen" asks for.
json billsShown(std::string_view log, const json& rows, const std::string& screen) {
    const std::vector<std::string_view> kinds = kindsOf(log);
    if (kinds.empty() || !rows.is_array()) return rows;
    const std::int64_t asked = std::max<std::int64_t>(1, leadingInteger(screen));
    if (asked > static_cast<std::int64_t>(kinds.size())) return json::array();
    const std::string_view kind = kinds[static_cast<size_t>(asked - 1)];
    json shown = json::array();
    for (const json& row : rows)
        if (kindOfBill(row) == kind) shown.push_back(row);
    return shown;
}

struct Purse {
    std::string& balance;
    FakeLedgerLog& log;
};

}  // namespace

std::string moneyText(double amount) {
    char written[48];
    std::snprintf(written, sizeof written, "%.2f", std::round(amount * 100) / 100);
    std::string shown = written;
    while (shown.back() == '0') shown.pop_back();
    if (shown.back() == '.') shown.pop_back();
    return shown == "-0" ? "0" : shown;
}

void FakeAccountServer::holdCoupon(const std::string& userName, const json& row) {
    const auto account = accounts_.find(userName);
    if (account == accounts_.end()) return;
    json& coupons = account->second.coupons;
    for (const auto& held : coupons)
        if (fieldText(held, "cid") == fieldText(row, "cid")) return;
    // The coupon centre names a coupon's time as a range of days ("from-to", "from至to"): the
    // coupon ends on its last day, however the days are written.
    const std::string time = fieldText(row, "time");
    std::string ends = row.contains("end_time") ? fieldText(row, "end_time") : lastDay(time);
    // Written as the held coupons write their days ("2026-12-31"), not as the centre's range does.
    std::replace(ends.begin(), ends.end(), '.', '-');
    json coupon = {{"cid", row.value("cid", json())}, {"coupon_name", row.contains("coupon_name") ? fieldText(row, "coupon_name") : "抵扣券"},
                   {"coupon_money", fieldText(row, "coupon_money")}, {"pay_money", fieldText(row, "pay_money")},
                   {"gamename", fieldText(row, "gamename")}, {"gid", row.value("gid", json(0))}, {"end_time", ends},
                   {"status", "1"}};
    coupons.insert(coupons.begin(), std::move(coupon));
}

void FakeAccountServer::lowerUnread(const std::string& userName) {
    const auto account = accounts_.find(userName);
    if (account == accounts_.end()) return;
    const long long unread = std::atoll(account->second.unread.c_str());
    account->second.unread = std::to_string(unread > 0 ? unread - 1 : 0);
}

std::optional<json> FakeAccountServer::answerLedger(const std::string& path, const json& params) {
    const auto p = [&](const char* key) { return fieldText(params, key); };
    const auto userOf = [&](const char* key) -> FakeAccount* {
        const auto found = accounts_.find(p(key));
        return found == accounts_.end() ? nullptr : &found->second;
    };
    if (path == path::kUserCentreHome) {
        const FakeAccount* a = userOf("username");
        if (!a) return json{{"a", 0}, {"b", "用户不存在"}};
        const json uinfo = {{"avatar", a->avatar}, {"vippic", a->vipPicture}, {"paypic", a->titlePicture},
                            {"nicename", a->nickname}, {"user_login", p("username")}, {"money", a->ptb},
                            {"djq", a->vouchers}, {"starcoin", a->starCoins}, {"ismobile", a->mobile.empty() ? "0" : "1"},
                            {"mobile", a->mobile}, {"id_card", a->idCard}, {"weidu", a->unread}};
        double money = 0;
        int count = 0;
        for (const auto& coupon : a->coupons)
            if (usable(coupon)) money += amountOf(fieldText(coupon, "coupon_money")), ++count;
        const json coupon = {{"money", moneyText(money)}, {"count", std::to_string(count)}};
        return json{{"a", 1}, {"b", "ok"}, {"c", {{"uinfo", uinfo}, {"coupon", coupon}}}};
    }
    if (path == path::kPayWays) {
        json reply = {{"code", "1"}, {"msg", "ok"}, {"data", payWays_}};
        if (!payDiscount_.is_null()) reply["discount"] = payDiscount_;
        if (const FakeAccount* a = userOf("zz")) {
            reply["ttb"] = a->ptb;
            reply["djq"] = a->vouchers;
            reply["xingbi"] = a->starCoins;
        }
        return reply;
    }
    if (path == path::kPtbBalance || path == path::kVoucherBalance) {
        const FakeAccount* a = userOf("b");
        if (!a) return json{{"z", "0"}, {"c", "用户不存在"}};
        return json{{"z", "1"}, {"b", path == path::kPtbBalance ? a->ptb : a->vouchers}, {"c", "ok"}};
    }
    if (path == path::kOrderCoupons) {
        // The coupons usable for this order: held, unused, and the order reaches their minimum.
        const FakeAccount* a = userOf("z");
        json data = json::array();
        if (a)
            for (const auto& coupon : a->coupons) {
                const bool reaches = amountOf(fieldText(coupon, "pay_money")) <= amountOf(p("mm"));
                if (!usable(coupon) || !reaches) continue;
                data.push_back({{"cid", coupon.value("cid", json())}, {"coupon_name", fieldText(coupon, "coupon_name")},
                                {"pay_money", fieldText(coupon, "pay_money")}, {"coupon_money", fieldText(coupon, "coupon_money")},
                                {"av_time", fieldText(coupon, "end_time")}, {"av", "1"},
                                {"gid", coupon.value("gid", json(0))}, {"gamename", fieldText(coupon, "gamename")}});
            }
        return json{{"code", 1}, {"msg", "ok"}, {"data", data}};
    }
    if (path == path::kMyCoupons) {
        // The usable ("status" "1") or the used ("0") coupons held.
        json rows = json::array();
        if (const FakeAccount* a = userOf("username"))
            for (const auto& coupon : a->coupons)
                if (usable(coupon) == (leadingInteger(p("status")) == 1)) rows.push_back(coupon);
        const auto [shown, page, total] = pageOfRows(rows, 10, params);
        return json{{"lists", shown}, {"now_page", page}, {"total_page", total}};
    }
    struct Bills {
        std::string_view received, spent;
        FakeLedgerLog FakeAccount::*log;
    };
    for (const Bills& bills : {Bills{path::kPtbReceived, path::kPtbSpent, &FakeAccount::ptbLog},
                               Bills{path::kVouchersReceived, path::kVouchersSpent, &FakeAccount::voucherLog},
                               Bills{path::kStarCoinsReceived, path::kStarCoinsSpent, &FakeAccount::starCoinLog}}) {
        if (path != bills.received && path != bills.spent) continue;
        FakeAccount* a = userOf("username");
        if (!a) return json{{"a", 0}, {"b", "用户不存在"}};
        const FakeLedgerLog& log = a->*bills.log;
        const json shown = billsShown(path, path == bills.received ? log.received : log.spent, p("screen"));
        const auto [rows, page, total] = pageOfRows(shown, 10, params);
        return json{{"a", 1}, {"b", "ok"}, {"c", {{"lists", rows}, {"now_page", page}, {"total_page", total}}}};
    }
    if (path == path::kPayWithPtb || path == path::kPayWithVouchers || path == path::kPayWithStarCoins) {
        FakeAccount* a = userOf("f");
        if (!a) return json{{"z", 0}, {"c", "用户不存在"}};
        const Purse purse = path == path::kPayWithPtb        ? Purse{a->ptb, a->ptbLog}
                            : path == path::kPayWithVouchers ? Purse{a->vouchers, a->voucherLog}
                                                             : Purse{a->starCoins, a->starCoinLog};
        const double have = amountOf(purse.balance), cost = amountOf(p("b"));
        if (cost > have) return json{{"z", 0}, {"c", "余额不足"}};
        purse.balance = moneyText(have - cost);
        // A game's purchase is a game top-up among the vouchers' kinds.
        purse.log.spent.push_back({{"time", nowText()}, {"money", moneyText(cost)},
                                   {"remark", p("k").empty() ? std::string("游戏消费") : "购买" + p("k")},
                                   {"kind", "游戏充值"}});
        // The coupon the payment took off is used from now on.
        for (auto& coupon : a->coupons)
            if (!p("cid").empty() && fieldText(coupon, "cid") == p("cid")) coupon["status"] = "0";
        return json{{"z", 1}, {"b", "B" + std::to_string(nextOrder_++)}, {"c", "支付成功"}};
    }
    return std::nullopt;
}

}  // namespace hv::fake
