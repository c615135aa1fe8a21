// The boot index's records ("/boot/index" data and its timer block), the menu configuration of the
// props-mall bundle, and the pure steps the tool runs on them: grouping the configured menus by the
// server's list and matching a role level against the level ranges.
#pragma once

#include "sdk/gx/core/model_mapping.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gx {

struct MenuRect {
    double x = 0, y = 0, width = 0, height = 0;
};

struct GXJHMenuItem {
    std::string menu_id;
    std::string menu_name;
    // Written by the landscape gift menus, never by parsing.
    MenuRect touchRect;
    bool isExpand = false;
};

struct GXJHMenuInfo {
    std::vector<GXJHMenuItem> menuGiftInfo;
    std::vector<GXJHMenuItem> menuHallInfo;
    std::vector<GXJHMenuItem> discountInfo;
};

struct GXJHBootTime {
    std::int64_t luck_time = 0;
    std::int64_t shop_time = 0;
    std::int64_t online_time_report = 0;
    std::int64_t bug_time = 0;
    std::int64_t luck_win_status = 0;
    std::int64_t timeshop_win_status = 0;
    std::int64_t bug_win_status = 0;
    std::int64_t level_win_status = 0;
    std::vector<std::string> level_list;
};

struct GXJHBootIndex {
    std::vector<std::string> menu_list;
    std::optional<GXJHBootTime> time;
    std::int64_t luck_get = 0;
};

// A reply's menu ids and level ranges are short lists; more than this is not a real one.
inline constexpr std::size_t kMaxBootTexts = 200;

// The keys of the tool's menu table.
inline constexpr const char* kGiftsKey = "1";
inline constexpr const char* kHallKey = "2";
inline constexpr const char* kDiscountKey = "3";
using MenuLists = std::map<std::string, std::vector<GXJHMenuItem>>;

// The property list "MenuInfo.plist" of the bundle folder; empty lists when it is missing or not a
// property list of the expected shape.
GXJHMenuInfo menuInfoFromBundle(const std::filesystem::path& bundleFolder);

struct GroupedMenus {
    std::vector<GXJHMenuItem> gifts;
    std::vector<GXJHMenuItem> hall;
    std::vector<GXJHMenuItem> discount;
};
// The configured entries of the menus the server listed, in the server's order; the bug turntable
// ("15") goes second in the hall when "11" is listed, first otherwise (clamped to the list's end).
GroupedMenus groupMenus(const std::vector<std::string>& menuList, const GXJHMenuInfo& info);
// Writes each non-empty list under its key; an empty list keeps what the table held.
void storeMenus(MenuLists& table, GroupedMenus grouped);

// Whether one of the "min,max" ranges holds the level (bounds inclusive, texts read as integers, a
// range not of exactly two parts skipped).
bool levelInRanges(const std::vector<std::string>& ranges, std::string_view level);

template <>
std::span<const platform::FieldRow<GXJHMenuItem>> fieldsOf<GXJHMenuItem>();
template <>
std::span<const platform::FieldRow<GXJHMenuInfo>> fieldsOf<GXJHMenuInfo>();
template <>
std::span<const platform::FieldRow<GXJHBootTime>> fieldsOf<GXJHBootTime>();
template <>
std::span<const platform::FieldRow<GXJHBootIndex>> fieldsOf<GXJHBootIndex>();

}  // namespace gx
