// Sample data the props-mall gallery pages share: prop lists, the game server's success reply and
// the gift menus that both orientations' pages are bound with.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace gallery {

// Builds fixed JSON in the shape of the mall's replies, with no server or file behind it.
// galleryProps() and galleryItems() make the prop lists, and the menu functions place them in
// tiers, packs or rows under `menu_info`. Each call returns a fresh value, so a page may change
// its copy without touching another's. Which tiers are open or taken follows from loop indexes or
// literals, not from the totals beside them, so both must be edited together.
inline nlohmann::json galleryProps(int count) {
    const char* names[] = {"金币", "钻石", "经验药水", "强化石", "神秘宝箱", "体力"};
    nlohmann::json list = nlohmann::json::array();
    // Names repeat after six while amounts keep growing: the seventh prop is 金币 again, with an
    // amount of 350.
    for (int i = 0; i < count; ++i)
        list.push_back({{"name", names[i % 6]}, {"amount", (i + 1) * 50}, {"desc", std::string(names[i % 6]) + "，可在背包中使用。"}});
    return list;
}

// Props with ids, starting at the `from`th.
inline nlohmann::json galleryItems(int count, int from = 0) {
    const char* names[] = {"金币", "钻石", "经验药水", "强化石", "神秘宝箱", "体力", "坐骑碎片"};
    // Made an array explicitly, so a count of zero gives an empty list and not null.
    nlohmann::json list = nlohmann::json::array();
    // `from` shifts ids, names and amounts together: galleryItems(5, 2) gives ids 302 to 306 with
    // amounts 60 to 140. Lists whose ranges overlap share props, so separate ranges are needed
    // where ids must differ.
    for (int i = from; i < from + count; ++i)
        list.push_back({{"mid", std::to_string(300 + i)}, {"name", names[i % 7]}, {"amount", (i + 1) * 20},
                        {"desc", std::string(names[i % 7]) + "，可在背包中使用。"}});
    return list;
}

// The code is the text "200", not a number. `data` is taken by value and moved in, so a temporary
// menu is not copied.
inline nlohmann::json mallOk(nlohmann::json data) {
    return {{"code", "200"}, {"msg", "成功"}, {"data", std::move(data)}};
}

// Menu 2: two packs, one with a choice of optional items, refreshing in an hour.
inline nlohmann::json limitTimeMenu() {
    // Braces decide the JSON type: a list made up wholly of pairs that start with a string becomes
    // an object, any other an array. The packs are objects themselves, so "list" becomes an array
    // of two. Pack 201 fixes ids 300 and 301 and offers 302 to 306 as options, so no prop is on
    // both sides.
    return {{"menu_id", "2"},
            {"title", "限时礼包"},
            {"rule_1", "每日零点刷新礼包，自选道具任选其一。"},
            {"rule_2", "活动规则：每个礼包每日限购一次。"},
            {"menu_info",
             {{"refresh_time", "3700"},
              {"list",
               {{{"good_id", "201"}, {"gift_name", "自选礼包"}, {"gift_money", "30"}, {"is_buy", 0}, {"is_all_fixed", 1},
                 {"optional_num", 2}, {"fixed_gift", galleryItems(2)}, {"optional_gift", galleryItems(5, 2)}},
                {{"good_id", "202"}, {"gift_name", "超值礼包"}, {"gift_money", "68"}, {"is_buy", 1}, {"is_all_fixed", 0},
                 {"optional_num", 0}, {"fixed_gift", galleryItems(3)}, {"optional_gift", galleryItems(1, 4)}}}}}}};
}

// Menu 3: four VIP tiers, the first taken, the second open.
inline nlohmann::json privilegeMenu() {
    nlohmann::json tiers = nlohmann::json::array();
    const char* titles[] = {"青铜特权", "白银特权", "黄金特权", "钻石特权"};
    // Tiers ask for 30, 60, 90 and 120. The total of 68 given below reaches the first two, which
    // matches `i < 2` for the open ones; change one and the other has to follow. They hold three
    // to six props, so tiles of different counts are shown.
    for (int i = 0; i < 4; ++i)
        tiers.push_back({{"id", "3" + std::to_string(i)}, {"title", titles[i]}, {"total_money", std::to_string(30 * (i + 1))},
                         {"is_open", i < 2 ? 1 : 0}, {"is_get", i == 0 ? 1 : 0}, {"items", galleryProps(3 + i)}});
    return {{"menu_id", "3"}, {"title", "特权礼包"}, {"rule_1", "累计充值达到档位即可领取对应特权奖励。"},
            {"rule_2", "活动规则：累计充值达到档位后即可领取该档位奖励，每档限领一次。"}, {"day_gift_get", 0},
            {"menu_info", {{"total_money", "68"}, {"list", tiers}}}};
}

// Menu 4: a locked sponsor tier counting down to its refresh and a bought one.
inline nlohmann::json sponsorMenu() {
    // The refresh time 90061 is 86400 + 3600 + 60 + 1, one day, hour, minute and second, so each
    // part of a countdown has something to show. The bought tier carries no refresh time at all.
    return {{"menu_id", "4"},
            {"title", "赞助礼包"},
            {"rule_1", "赞助后可免费领取对应档位奖励，每档限领一次。"},
            {"rule_2", "活动规则：购买赞助档位后立即领取；未购买的档位将于倒计时结束后刷新。"},
            {"day_gift_get", 1},
            {"menu_info",
             {{"total_money", "128"},
              {"list",
               {{{"id", "41"}, {"title", "白银赞助"}, {"total_money", "30"}, {"is_open", 0}, {"is_buy", 0},
                 {"is_get", 0}, {"refresh_time", 90061}, {"items", galleryProps(6)}},
                {{"id", "42"}, {"title", "黄金赞助"}, {"total_money", "68"}, {"is_open", 1}, {"is_buy", 1},
                 {"is_get", 0}, {"items", galleryProps(3)}}}}}}};
}

// Menu 6: three activities of three tiers, the first counting down to its end.
inline nlohmann::json totalChargeMenu() {
    nlohmann::json activities = nlohmann::json::array();
    const char* titles[] = {"首充豪礼", "累充返利", "周末狂欢"};
    for (int a = 0; a < 3; ++a) {
        nlohmann::json tiers = nlohmann::json::array();
        // Ids stay distinct across activities because each takes its own ten: activity 2, tier 1
        // is 621. Ten or more tiers would run into the next activity's ids. Tier t holds 3 + t
        // props starting at the t-th, so the last has ids 302 to 306.
        for (int t = 0; t < 3; ++t)
            tiers.push_back({{"full_id", std::to_string(600 + 10 * a + t)}, {"title", "累计充值" + std::to_string(100 * (t + 1)) + "元"},
                             {"total_money", std::to_string(100 * (t + 1))}, {"is_open", t < 2 ? 1 : 0},
                             {"is_get", t == 0 ? 1 : 0}, {"items", galleryItems(3 + t, t)}});
        activities.push_back({{"id", std::to_string(60 + a)}, {"title", titles[a]},
                              {"content", "活动期间累计充值达到档位即可领取对应奖励。"},
                              {"total_money", "648"}, {"refresh_time", a == 0 ? 90061 : 0}, {"list", tiers}});
    }
    return {{"menu_id", "6"}, {"title", "累计充值"}, {"rule_1", "累计充值领好礼，每档限领一次。"},
            {"menu_info", {{"total_money", "648"}, {"list", activities}}}};
}

// Menu 8: four recharge columns by three online-time rows, the first row taken.
inline nlohmann::json onlineWelfareMenu() {
    nlohmann::json titles = nlohmann::json::array();
    // These ids, 0 to 3, are what each rule's `pid` below refers to, so both loops must keep the
    // same count.
    for (int i = 0; i < 4; ++i) titles.push_back({{"id", i}, {"title", std::to_string(6 * (i + 1)) + "元"}});
    nlohmann::json rows = nlohmann::json::array();
    for (int r = 0; r < 3; ++r) {
        nlohmann::json rules = nlohmann::json::array();
        // Row 0 is open and taken throughout; in the other rows only column 0 is open, which
        // leaves two cells open but not yet taken. The trailing `[0]` makes "items" a single prop
        // object here, where the other menus hold an array.
        for (int i = 0; i < 4; ++i)
            rules.push_back({{"pid", i}, {"is_open", r == 0 || i == 0 ? 1 : 0}, {"is_get", r == 0 ? 1 : 0},
                             {"items", galleryItems(1, i + r)[0]}});
        rows.push_back({{"tid", std::to_string(80 + r)}, {"online_times", std::to_string(30 * (r + 1))}, {"pay_rules", rules}});
    }
    return {{"menu_id", "8"}, {"title", "在线福利"}, {"rule_1", "在线越久，奖励越多。"},
            {"rule_2", "累计在线并充值达到条件即可一键领取。"}, {"day_gift_get", 1},
            {"menu_info", {{"total_money", "18"}, {"online_times", "5400"}, {"horizontal_title", titles}, {"list", rows}}}};
}

// Menu 10: four holiday tiers, enough to make the grid scroll.
inline nlohmann::json holidayMenu() {
    nlohmann::json tiers = nlohmann::json::array();
    const char* names[] = {"福满堂", "金玉缘", "吉星照", "鸿运来"};
    // Tier t has 2 + t props from the t-th on, so the last one runs from id 303 to 307 and its
    // fifth name wraps round to 金币.
    for (int t = 0; t < 4; ++t)
        tiers.push_back({{"id", std::to_string(1000 + t)}, {"title", names[t]}, {"total_money", std::to_string(98 * (t + 1))},
                         {"is_open", t < 2 ? 1 : 0}, {"is_get", t == 0 ? 1 : 0}, {"items", galleryItems(2 + t, t)}});
    // Here "list" is one object, not an array: its braces hold only named pairs. The tiers sit a
    // level deeper, under `prop_list`.
    return {{"menu_id", "10"}, {"title", "春节福利"}, {"rule_1", "节日期间累计充值，领取节日专属奖励。"},
            {"menu_info", {{"list", {{"id", "10"}, {"title", "新春献礼"}, {"contents", "活动期间充值即可领取对应档位的福袋。"},
                                     {"start_time", "01.28"}, {"end_time", "02.04"}, {"prop_list", tiers}}}}}};
}

}  // namespace gallery
