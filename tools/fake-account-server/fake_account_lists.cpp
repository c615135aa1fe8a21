// The fake account server's user-centre lists: pages cut by "pagecode" in each path's reply
// shape, and the coupon takes and read marks that change their rows.
#include "fake-account-server/fake_account_server.h"

#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/core/reply_values.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

namespace hv::fake {
namespace {

using nlohmann::json;

// A parameter as text, numbers in their digits.
std::string textParam(const json& params, const char* key) {
    const auto found = params.find(key);
    if (found == params.end()) return {};
    return found->is_string() ? found->get<std::string>() : found->dump();
}

std::string textOfRow(const json& row, const char* key) {
    const auto found = row.find(key);
    if (found == row.end()) return {};
    return found->is_string() ? found->get<std::string>() : found->dump();
}

// Whether a server opening's "day" ("yyyy-MM-dd") and "hour" ("HH:mm") have come by now (local
// time); none when the row gives no such day.
std::optional<bool> openedByNow(const json& row) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    if (std::sscanf(textOfRow(row, "day").c_str(), "%d-%d-%d", &year, &month, &day) != 3) return std::nullopt;
    std::sscanf(textOfRow(row, "hour").c_str(), "%d:%d", &hour, &minute);
    std::tm opening{};
    opening.tm_year = year - 1900, opening.tm_mon = month - 1, opening.tm_mday = day;
    opening.tm_hour = hour, opening.tm_min = minute, opening.tm_isdst = -1;
    const std::time_t at = std::mktime(&opening);
    if (at == static_cast<std::time_t>(-1)) return std::nullopt;
    return at <= std::time(nullptr);
}

// A comment's time ("yyyy-MM-dd ..."): written so, later ones sort after earlier ones as texts.
std::string commentTime(const json& row) { return textOfRow(row, "createtime"); }

}  // namespace

ListPage pageOfRows(const json& rows, int perPage, const json& params) {
    const auto count = static_cast<std::int64_t>(rows.is_array() ? rows.size() : 0);
    const std::int64_t per = std::max(1, perPage);
    const std::int64_t total = std::max<std::int64_t>(1, (count + per - 1) / per);
    const std::int64_t page = std::max<std::int64_t>(1, leadingInteger(textParam(params, "pagecode")));
    json cut = json::array();
    for (std::int64_t i = (page - 1) * per; i < std::min(count, page * per); ++i) cut.push_back(rows[static_cast<size_t>(i)]);
    return {std::move(cut), page, total};
}

void FakeAccountServer::setListRows(const std::string& path, json rows, int perPage) {
    std::lock_guard lock(mutex_);
    lists_[path] = {rows.is_array() ? std::move(rows) : json::array(), std::max(1, perPage)};
}

json FakeAccountServer::listRows(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto found = lists_.find(path);
    return found == lists_.end() ? json::array() : found->second.rows;
}

std::optional<json> FakeAccountServer::answerList(const std::string& path, const json& params) {
    const auto rowOf = [&](std::string_view listPath, const char* idKey, const std::string& id) -> json* {
        const auto found = lists_.find(std::string(listPath));
        if (found == lists_.end()) return nullptr;
        for (auto& row : found->second.rows)
            if (textOfRow(row, idKey) == id) return &row;
        return nullptr;
    };
    const auto markRow = [&](std::string_view listPath, const char* idKey, const std::string& id, const char* flag) {
        json* row = rowOf(listPath, idKey, id);
        if (row) (*row)[flag] = "1";
        return row != nullptr;
    };
    // A coupon taken goes to the taker's coupons.
    if (path == path::kTakeCoupon && lists_.contains(std::string(path::kCouponsOnOffer))) {
        if (!markRow(path::kCouponsOnOffer, "cid", textParam(params, "cid"), "is_get")) return json{{"a", 0}, {"b", "抵扣券不存在"}};
        for (const auto& row : lists_[std::string(path::kCouponsOnOffer)].rows)
            if (textOfRow(row, "cid") == textParam(params, "cid")) holdCoupon(textParam(params, "username"), row);
        return json{{"a", 1}, {"b", "领取成功"}};
    }
    if (path == path::kTakeAllCoupons && lists_.contains(std::string(path::kCouponsOnOffer))) {
        for (auto& row : lists_[std::string(path::kCouponsOnOffer)].rows) {
            row["is_get"] = "1";
            holdCoupon(textParam(params, "username"), row);
        }
        return json{{"a", 1}, {"b", "领取成功"}};
    }
    if (path == path::kMessageRead && lists_.contains(std::string(path::kMessages))) {
        json* row = rowOf(path::kMessages, "id", textParam(params, "id"));
        if (!row) return json{{"a", 0}, {"b", "消息不存在"}};
        // A message read for the first time is one fewer unread on the home page.
        if (textOfRow(*row, "status") != "1") lowerUnread(textParam(params, "username"));
        (*row)["status"] = "1";
        return json{{"a", 1}, {"b", "ok"}};
    }
    if (path == path::kClaimGiftCode && lists_.contains(std::string(path::kGiftCodes))) {
        // A claim fills in the pack's code and marks it claimed, as the next list shows it.
        const std::string id = textParam(params, "cardid");
        for (auto& row : lists_[std::string(path::kGiftCodes)].rows) {
            if (textOfRow(row, "id") != id) continue;
            if (boolOfValue(row.contains("status") ? &row["status"] : nullptr)) return json{{"a", 0}, {"b", "已领取过该礼包"}};
            row["status"] = true;
            if (!row.contains("code")) row["code"] = "GIFT-" + id;
            return json{{"a", 1}, {"b", "领取成功"}};
        }
        return json{{"a", 0}, {"b", "礼包不存在"}};
    }
    if (path == path::kGiftCodes && lists_.contains(std::string(path::kGiftCodes))) {
        // The bare array of the category's packs; a pack without "lx" is in every category.
        json packs = json::array();
        for (const auto& row : lists_[std::string(path::kGiftCodes)].rows)
            if (!row.contains("lx") || textOfRow(row, "lx") == textParam(params, "lx")) packs.push_back(row);
        return packs;
    }

    if (path == path::kLikeComment && lists_.contains(std::string(path::kComments))) {
        for (auto& row : lists_[std::string(path::kComments)].rows)
            if (textOfRow(row, "id") == textParam(params, "comments_id")) {
                if (leadingInteger(textOfRow(row, "isgood")) != 0) return json{{"a", 0}, {"b", "已经点过赞了"}};
                row["isgood"] = 1;
                row["good"] = leadingInteger(textOfRow(row, "good")) + 1;
                return json{{"a", 1}, {"b", "点赞成功"}};
            }
        return json{{"a", 0}, {"b", "评论不存在"}};
    }
    if (path == path::kPostComment) {
        if (textParam(params, "content").empty()) return json{{"a", 0}, {"b", "评论内容不能为空"}};
        return json{{"a", 1}, {"b", "评论成功，审核后显示"}};
    }

    const auto found = lists_.find(path);
    if (found == lists_.end()) return std::nullopt;
    const ListState& list = found->second;
    if (path == path::kCouponsOnOffer) {
        // The coupons the asking account holds show taken.
        json rows = list.rows;
        if (const auto account = accounts_.find(textParam(params, "username")); account != accounts_.end())
            for (auto& row : rows)
                for (const auto& held : account->second.coupons)
                    if (textOfRow(held, "cid") == textOfRow(row, "cid")) row["is_get"] = "1";
        return json{{"a", 1}, {"b", "ok"}, {"c", {{"data", rows}}}};
    }
    json shownRows = list.rows;
    // A server is open once its opening time has come.
    if (path == path::kServerList)
        for (auto& row : shownRows)
            if (const auto opened = openedByNow(row)) row["status"] = *opened;
    // Comments come newest first ("px" 0) or most liked first ("px" 1, and unless told).
    if (path == path::kComments && shownRows.is_array()) {
        const bool byTime = leadingInteger(textParam(params, "px")) == 0 && !textParam(params, "px").empty();
        std::stable_sort(shownRows.begin(), shownRows.end(), [byTime](const json& a, const json& b) {
            if (byTime) return commentTime(a) > commentTime(b);
            return leadingInteger(textOfRow(a, "good")) > leadingInteger(textOfRow(b, "good"));
        });
    }
    const auto [rows, page, total] = pageOfRows(shownRows, list.perPage, params);
    if (path == path::kMessages)
        return json{{"a", 1}, {"b", "ok"}, {"c", rows}, {"nowpage", page}, {"allnum", total}};
    const json paged = {{"lists", rows}, {"now_page", page}, {"total_page", total}};
    if (path == path::kMyCoupons || path == path::kBookings || path == path::kMyBookings) return paged;
    if (path == path::kStrategies) return paged;
    if (path == path::kActivities || path == path::kServerList) return paged;
    return json{{"a", 1}, {"b", "ok"}, {"c", paged}};
}

}  // namespace hv::fake
