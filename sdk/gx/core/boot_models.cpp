// Boot-index records, the bundle's menu configuration, grouping and level ranges.
#include "sdk/gx/core/boot_models.h"

#include "platform/foundation/property_list.h"
#include "platform/foundation/value_text.h"

#include <algorithm>

namespace gx {
namespace {

// The texts of a list in their text form; objects, arrays and nulls dropped, anything but a list none.
std::vector<std::string> menuTextList(const nlohmann::json& value) {
    std::vector<std::string> texts;
    if (!value.is_array()) return texts;
    for (const nlohmann::json& element : value) {
        // The cap counts kept texts, since dropped elements never enter the list: 300 nulls
        // followed by one text still yield that text.
        if (texts.size() >= kMaxBootTexts) break;
        if (element.is_null() || element.is_structured()) continue;
        texts.push_back(platform::textOfValue(&element));
    }
    return texts;
}

// The row's setter replaces the whole member, so a value that is not an array leaves an empty
// list, not the earlier texts.
template <class Record>
platform::FieldRow<Record> menuTextListRow(std::string_view key, std::vector<std::string> Record::*member) {
    return {key, [member](Record& record, const nlohmann::json& value) { record.*member = menuTextList(value); }};
}

// Wraps the text in a JSON string so that the level and both bounds of a range go through the same
// integer conversion.
std::int64_t menuIntegerOf(std::string_view text) {
    const nlohmann::json value = std::string(text);
    return platform::integerOfValue(&value);
}

}  // namespace

template <>
std::span<const platform::FieldRow<GXJHMenuItem>> fieldsOf<GXJHMenuItem>() {
    using M = GXJHMenuItem;
    // The rows are static because the returned span only points at them; a local array would be
    // gone when the caller reads it. The other tables here follow the same rule.
    static const platform::FieldRow<M> rows[] = {{"menu_id", &M::menu_id}, {"menu_name", &M::menu_name}};
    return rows;
}

template <>
std::span<const platform::FieldRow<GXJHMenuInfo>> fieldsOf<GXJHMenuInfo>() {
    using M = GXJHMenuInfo;
    static const platform::FieldRow<M> rows[] = {
        listRow<M>("menuGiftInfo", &M::menuGiftInfo, kMaxMenuEntries),
        listRow<M>("menuHallInfo", &M::menuHallInfo, kMaxMenuEntries),
        listRow<M>("discountInfo", &M::discountInfo, kMaxMenuEntries),
    };
    return rows;
}

template <>
std::span<const platform::FieldRow<GXJHBootTime>> fieldsOf<GXJHBootTime>() {
    using M = GXJHBootTime;
    // level_list holds texts, not records, hence its own kind of row; levelInRanges takes each
    // "min,max" text apart later.
    static const platform::FieldRow<M> rows[] = {
        {"luck_time", &M::luck_time},
        {"shop_time", &M::shop_time},
        {"online_time_report", &M::online_time_report},
        {"bug_time", &M::bug_time},
        {"luck_win_status", &M::luck_win_status},
        {"timeshop_win_status", &M::timeshop_win_status},
        {"bug_win_status", &M::bug_win_status},
        {"level_win_status", &M::level_win_status},
        menuTextListRow<M>("level_list", &M::level_list),
    };
    return rows;
}

template <>
std::span<const platform::FieldRow<GXJHBootIndex>> fieldsOf<GXJHBootIndex>() {
    using M = GXJHBootIndex;
    static const platform::FieldRow<M> rows[] = {
        menuTextListRow<M>("menu_list", &M::menu_list),
        objectRow<M>("time", &M::time),
        {"luck_get", &M::luck_get},
    };
    return rows;
}

GXJHMenuInfo menuInfoFromBundle(const std::filesystem::path& bundleFolder) {
    const auto list = platform::readPropertyListFile(bundleFolder / "MenuInfo.plist");
    // An unreadable list ends here with three empty lists, so groupMenus then finds nothing to
    // group.
    if (!list) return {};
    return modelFrom<GXJHMenuInfo>(*list);
}

// The outer loop over menuList gives the server's order; entries sharing an id keep the
// configuration's order. An id without a configured entry adds nothing, and an id listed twice
// adds its entries twice.
GroupedMenus groupMenus(const std::vector<std::string>& menuList, const GXJHMenuInfo& info) {
    GroupedMenus grouped;
    // Looked up before the loop, because "15" needs to know about "11" even when "11" comes later
    // in the list.
    const bool has11 = std::find(menuList.begin(), menuList.end(), "11") != menuList.end();
    for (const std::string& id : menuList) {
        for (const GXJHMenuItem& item : info.discountInfo)
            if (item.menu_id == id) grouped.discount.push_back(item);
        for (const GXJHMenuItem& item : info.menuGiftInfo)
            if (item.menu_id == id) grouped.gifts.push_back(item);
        for (const GXJHMenuItem& item : info.menuHallInfo) {
            if (item.menu_id != id) continue;
            if (id == "15") {
                // "15" listed before "11" finds no position 1 yet: it goes to the end then.
                const std::size_t at = std::min<std::size_t>(has11 ? 1 : 0, grouped.hall.size());
                // The position is fixed, not relative to "11": with hall entries for all three,
                // the list "12", "11", "15" gives 12, 15, 11. The clamp to the size keeps the
                // iterator within the vector.
                grouped.hall.insert(grouped.hall.begin() + static_cast<std::ptrdiff_t>(at), item);
            } else {
                grouped.hall.push_back(item);
            }
        }
    }
    return grouped;
}

// Takes the groups by value so that their lists can be moved into the table. A stored list
// replaces the key's old one as a whole; nothing is appended.
void storeMenus(MenuLists& table, GroupedMenus grouped) {
    if (!grouped.gifts.empty()) table[kGiftsKey] = std::move(grouped.gifts);
    if (!grouped.hall.empty()) table[kHallKey] = std::move(grouped.hall);
    if (!grouped.discount.empty()) table[kDiscountKey] = std::move(grouped.discount);
}

// Level "25" with "1,10" and "20,30" fails the first range and matches the second. No ranges at
// all means false.
bool levelInRanges(const std::vector<std::string>& ranges, std::string_view level) {
    const std::int64_t value = menuIntegerOf(level);
    for (const std::string& range : ranges) {
        const std::size_t comma = range.find(',');
        // The second search rejects a third part: "1,5" goes on, while "5" and "1,5,9" are
        // skipped.
        if (comma == std::string::npos || range.find(',', comma + 1) != std::string::npos) continue;
        const std::int64_t min = menuIntegerOf(std::string_view(range).substr(0, comma));
        const std::int64_t max = menuIntegerOf(std::string_view(range).substr(comma + 1));
        if (min <= value && value <= max) return true;
    }
    return false;
}

}  // namespace gx
