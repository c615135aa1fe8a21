// Menu pages as the account stands: online time from the reports, holiday tiers by their dates.
#include "tools/fake-mall-server/account_view.h"

#include <cstdio>
#include <cstdlib>

namespace fakemall {
namespace {

using nlohmann::json;

// A value the pages write as a number or as a text of one; 0 when it is neither.
double numberOf(const json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return std::strtod(value.get<std::string>().c_str(), nullptr);
    return 0;
}

json* memberAt(json& object, const char* name) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

// "MM.dd" as month and day; none when it is not one.
std::optional<std::pair<unsigned, unsigned>> monthDay(const json& value) {
    unsigned month = 0, day = 0;
    if (!value.is_string() || std::sscanf(value.get<std::string>().c_str(), "%2u.%2u", &month, &day) != 2 || month < 1 ||
        month > 12 || day < 1 || day > 31)
        return std::nullopt;
    return std::pair{month, day};
}

void closeReward(json& reward) {
    reward["is_open"] = 0;
    reward["is_get"] = 0;
}

void applyOnlineTime(json& info, const AccountFacts& facts) {
    json* rows = memberAt(info, "list");
    json* columns = memberAt(info, "horizontal_title");
    if (!rows || !rows->is_array() || !columns || !columns->is_array()) return;
    info["online_times"] = std::to_string(facts.onlineSeconds);
    const long long minutes = facts.onlineSeconds / 60;
    const double recharged = info.contains("total_money") ? numberOf(info["total_money"]) : 0;
    for (json& row : *rows) {
        json* rules = memberAt(row, "pay_rules");
        if (!rules || !rules->is_array() || !row.contains("online_times")) continue;
        const double rowMinutes = numberOf(row["online_times"]);
        for (size_t index = 0; index < rules->size(); ++index) {
            json& rule = (*rules)[index];
            if (!rule.is_object()) continue;
            // A rule names its column by "pid"; the column's title is its amount ("6元").
            const size_t column = rule.contains("pid") ? static_cast<size_t>(numberOf(rule["pid"])) : index;
            const double amount = column < columns->size() && (*columns)[column].is_object()
                                      ? numberOf((*columns)[column].value("title", json()))
                                      : 0;
            if (static_cast<double>(minutes) >= rowMinutes && recharged >= amount) rule["is_open"] = 1;
            else closeReward(rule);
        }
    }
}

}  // namespace

long long onlineReportPeriod(const json& bootIndex) {
    const json period = bootIndex.value(json::json_pointer("/data/time/online_time_report"), json());
    const double seconds = numberOf(period);
    return seconds >= 1 && seconds < 1e9 ? static_cast<long long>(seconds) : 0;
}

std::optional<bool> withinHolidayDates(const json& page, fakeservers::Day today) {
    const json activity = page.value(json::json_pointer("/data/menu_info/list"), json());
    if (!activity.is_object()) return std::nullopt;
    const auto start = monthDay(activity.value("start_time", json()));
    const auto end = monthDay(activity.value("end_time", json()));
    if (!start || !end) return std::nullopt;
    const std::pair<unsigned, unsigned> now{today.month, today.day};
    // Dates that wrap the year's end ("12.28" to "01.04") hold on both sides of it.
    return *start <= *end ? *start <= now && now <= *end : now >= *start || now <= *end;
}

void applyAccountFacts(json& reply, const AccountFacts& facts) {
    json* info = memberAt(reply, "data");
    info = info ? memberAt(*info, "menu_info") : nullptr;
    if (!info) return;
    if (info->contains("online_times")) applyOnlineTime(*info, facts);
    if (withinHolidayDates(reply, facts.today) == false) {
        json* tiers = memberAt((*info)["list"], "prop_list");
        if (tiers && tiers->is_array())
            for (json& tier : *tiers)
                if (tier.is_object()) closeReward(tier);
    }
}

}  // namespace fakemall
