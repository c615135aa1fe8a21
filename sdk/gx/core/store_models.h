// The store window's menu records: resource cabinet and sponsor props (11, 14), the welfare, super
// and bug turntables (12, 13, 15).
#pragma once

#include "sdk/gx/core/menu_models.h"

namespace gx {

using RPFree_Items = Items;
using RPItems = Items;
using WTItems = Items;
using WTRareItems = Items;
using STItems = Items;
using Select_Extra_Items = Items;
using BTItems = Items;
using BTRareItems = Items;

// Records that menu replies are read into, nested as the replies are: RPMenu_Info holds RPList
// entries with their items, and BTMenu_Info holds at most one BTList with its rules and items.
// Each payload is wrapped in MenuModel, and the fieldsOf specializations at the end declare the
// field table for each record and each wrapper. Numbers start at zero and text starts empty, while
// optional members keep "absent" apart from a record with default values.
struct RPList {
    std::int64_t is_open = 0;
    std::int64_t free_times = 0;
    std::string ID;
    std::string title;
    std::string rule_content;
    std::string money;
    std::string prop_img;
    std::string game_coin;
    std::int64_t welfare_nums = 0;
    std::int64_t super_welfare_nums = 0;
    std::int64_t prop_get = 0;
    std::int64_t is_buy = 0;
    // Both aliases name Items, so the member, not the element type, is what tells a free item from
    // the others.
    std::vector<RPFree_Items> free_items;
    std::vector<RPItems> items;
};

struct RPMenu_Info {
    std::vector<RPList> list;
};
using GXResourcesPropsModel = MenuModel<RPMenu_Info>;

// An entry as event data for the window: its fields under their JSON names, so that the record
// read back with modelFrom<RPList> is the same entry.
nlohmann::json propsEntryJson(const RPList& entry);

struct WTMenu_Info {
    std::string title;
    std::string rule_content;
    std::int64_t welfare_nums = 0;
    std::vector<WTItems> items;
    // Test this before use: an empty optional means that no rare item was read, which an Items
    // full of defaults could not express.
    std::optional<WTRareItems> rare_items;
};
using GXTurnTablePropsModel = MenuModel<WTMenu_Info>;

struct STMenu_Info {
    std::string title;
    std::string rule_content;
    std::int64_t super_welfare_nums = 0;
    std::int64_t extra_items_nums = 0;
    std::int64_t super_welfare_nums_use = 0;
    std::optional<Select_Extra_Items> select_extra_items;
    std::vector<STItems> items;
};
using GXSuperTurnTableModel = MenuModel<STMenu_Info>;

struct BTRules {
    std::string ID;
    std::optional<std::string> online_times;  // absent: the row offers draws at once
    std::int64_t get_nums = 0;
    std::int64_t is_open = 0;
    std::int64_t is_get = 0;
};

struct BTList {
    std::string ID;
    std::string title;
    std::string content;
    std::int64_t bugs_nums = 0;
    std::vector<BTRules> rules;
    std::vector<BTItems> items;
    std::optional<BTRareItems> rare_items;
};

struct BTMenu_Info {
    // Despite its name this is one record or none, not a sequence, so check it before reaching for
    // rules or items.
    std::optional<BTList> list;
};
using GXBugTurnTableModel = MenuModel<BTMenu_Info>;


// The field tables (menu_models.cpp).
template <>
std::span<const platform::FieldRow<RPList>> fieldsOf<RPList>();
// A specialization has to be declared before any code that would instantiate fieldsOf for its
// type, which is why the tables are declared beside the records.
template <>
std::span<const platform::FieldRow<RPMenu_Info>> fieldsOf<RPMenu_Info>();
// MenuModel<RPMenu_Info> is a type of its own, so it needs a table besides that of its payload.
template <>
std::span<const platform::FieldRow<GXResourcesPropsModel>> fieldsOf<GXResourcesPropsModel>();
template <>
std::span<const platform::FieldRow<WTMenu_Info>> fieldsOf<WTMenu_Info>();
template <>
std::span<const platform::FieldRow<GXTurnTablePropsModel>> fieldsOf<GXTurnTablePropsModel>();
template <>
std::span<const platform::FieldRow<STMenu_Info>> fieldsOf<STMenu_Info>();
template <>
std::span<const platform::FieldRow<GXSuperTurnTableModel>> fieldsOf<GXSuperTurnTableModel>();
template <>
std::span<const platform::FieldRow<BTRules>> fieldsOf<BTRules>();
template <>
std::span<const platform::FieldRow<BTList>> fieldsOf<BTList>();
template <>
std::span<const platform::FieldRow<BTMenu_Info>> fieldsOf<BTMenu_Info>();
template <>
std::span<const platform::FieldRow<GXBugTurnTableModel>> fieldsOf<GXBugTurnTableModel>();

}  // namespace gx
