// The fake mall's pages as the player's account stands when they are asked for: the online time
// its reports add up to, and the holiday's dates against today. Replies of other shapes pass as
// they are.
#pragma once

#include "tools/fake-mall-server/fixture_file.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace fakemall {

struct AccountFacts {
    // The time the role's online reports account for, in seconds.
    long long onlineSeconds = 0;
    fakeservers::Day today;
};

// The report period the boot index gives ("data"."time"."online_time_report", a number or a text),
// in seconds; 0 when it gives none.
long long onlineReportPeriod(const nlohmann::json& bootIndex);

// A menu page as the account stands: an online-welfare page ("menu_info" with "online_times" and
// rows of "pay_rules" under "horizontal_title" amounts) counts the reported time and opens only the
// rewards whose minutes and recharge are reached; a holiday page ("menu_info"."list" with
// "start_time" and "end_time" as "MM.dd") opens nothing outside its dates.
void applyAccountFacts(nlohmann::json& reply, const AccountFacts& facts);

// Whether today lies within a holiday page's dates; none when the page gives no dates.
std::optional<bool> withinHolidayDates(const nlohmann::json& page, fakeservers::Day today);

}  // namespace fakemall
