// The records the game and voucher servers' menu replies become: the common menu and item shapes,
// the gift and discount menus 2 to 10, the voucher records and the red list. Plain data; the pages
// also write the scratch fields.
#pragma once

#include "sdk/gx/core/model_mapping.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gx {

// Holds the mall and voucher replies as plain structs, nested the way the JSON is nested.
// modelFrom asks fieldsOf for the table of the exact record type, and the row helpers call it
// again for nested objects and lists, so a struct and its field table have to change together.
// MenuModel carries the outer members shared by the menus, and a menu supplies its own Info type
// for the inside. Optional members keep an absent object or id apart from one that is present but
// empty.
struct Items {
    std::int64_t amount = 0;
    std::string desc;
    std::string mid;
    std::int64_t bind = 0;
    std::int64_t type = 0;
    std::string name;
    std::string icon;
};
using OTItems = Items;
using HGItems = Items;

// An item tile a page can select.
struct TCItems : Items {
    std::int64_t state = 0;  // page scratch
    double itemW = 0;        // page scratch
    double margin = 0;       // page scratch
};
using Fixed_Gift = TCItems;
using Optional_Gift = TCItems;

// The common shape of every menu model.
template <class Info>
struct MenuModel {
    std::string rule_1;
    std::string rule_2;
    std::string rule_3;
    std::string ID;
    std::string game_id;
    std::string title;
    std::string role_id;
    std::int64_t day_gift_get = 0;
    std::string menu_id;
    std::string server_id;
    // Stays absent when the reply's member is not an object, because objectRow only builds the
    // nested record from an object. Test it before reading the menu, even on a model that was
    // built.
    std::optional<Info> menu_info;
};

// One offer of the time-limited gift menu. Its two gift lists share the type TCItems, so the
// compiler will not notice if a page or a table row mixes them up.
struct TLList {
    std::string good_id;
    std::string gift_name;
    std::int64_t is_buy = 0;
    std::string gift_money;
    std::int64_t optional_num = 0;
    std::int64_t is_all_fixed = 0;
    std::vector<Fixed_Gift> fixed_gift;
    std::vector<Optional_Gift> optional_gift;
    // Holds copies of the gifts, not references: changing an entry here leaves the matching
    // element of optional_gift as it was.
    std::map<std::string, Optional_Gift> temporaryDic;  // page scratch
};

struct TLMenu_Info {
    std::string gift_no_name;
    std::string day;
    std::string gift_no;
    std::string name;
    std::string cache;
    std::string refresh_time;
    std::vector<TLList> list;
};
using GXTimeLimitGiftModel = MenuModel<TLMenu_Info>;

// Despite the general names, List and Menu_Info belong to GXJHPropsModel alone; the other menus
// have their own prefixed records, and a field added here does not reach them.
struct List {
    std::string good_id;
    std::int64_t lost_time = 0;
    std::string money;
    std::string good_name;
    std::string good_desc;
    std::int64_t is_buy = 0;
    std::int64_t refresh_time = 0;
    std::int64_t is_get = 0;
    std::string content;
    std::string ID;
    std::string total_money;
    std::string title;
    std::int64_t is_open = 0;
    std::vector<Items> items;
};

struct Menu_Info {
    std::int64_t get_nums = 0;
    std::string total_money;
    std::vector<List> list;
};
using GXJHPropsModel = MenuModel<Menu_Info>;

// The innermost of three levels: TCMenu_Info holds TCList groups, a group holds these records, and
// the items to hand out hang here. The claim flags is_get and is_open therefore belong to this
// level and not to the group.
struct TCSBList {
    std::string full_id;
    std::string content;
    std::string total_money;
    std::string title;
    std::string sendertitle;  // page scratch
    std::int64_t is_get = 0;
    std::int64_t is_open = 0;
    std::vector<TCItems> items;
};

struct TCList {
    std::string content;
    std::string ID;
    std::string total_money;
    std::string title;
    std::int64_t refresh_time = 0;
    std::int64_t day_nums = 0;
    std::vector<TCSBList> list;
};

struct TCMenu_Info {
    std::string total_money;
    std::vector<TCList> list;
};
using GXTotalChargeModel = MenuModel<TCMenu_Info>;

struct OTHori_Title {
    std::string ID;
    std::string title;
    std::string contents;
    std::string total_money;
};

// Carries a single optional item where the other menus' entries carry a vector, so a page tests
// for presence here instead of looping.
struct OTPay_Rules {
    std::string pid;
    std::int64_t is_open = 0;
    std::int64_t is_get = 0;
    std::optional<OTItems> items;
};

struct OTMenu_InfoList {
    std::string tid;
    std::string title;
    std::string contents;
    std::string online_times;
    std::vector<OTPay_Rules> pay_rules;
};

// Both this record and its OTMenu_InfoList entries have an online_times and both are text; they
// are separate values, so a number has to be parsed from the one that is meant.
struct OTMenu_Info {
    std::vector<OTMenu_InfoList> list;
    std::string online_times;
    std::string total_money;
    std::vector<OTHori_Title> horizontal_title;
};
using GXOnlineTimeModel = MenuModel<OTMenu_Info>;

struct HGProp_List {
    std::string ID;
    std::string contents;
    std::string title;
    std::string total_money;
    std::int64_t is_open = 0;
    std::int64_t is_get = 0;
    std::vector<HGItems> items;
};

struct HGList {
    std::vector<HGProp_List> prop_list;
    std::string ID;
    std::string contents;
    std::string title;
    std::string start_time;
    std::string end_time;
};

struct HGMenu_Info {
    // One object, not an array, whatever the name suggests. The repeated part is prop_list inside
    // it, so a reader checks this optional first and then loops over list->prop_list.
    std::optional<HGList> list;
};
using GXHolidayGiftModel = MenuModel<HGMenu_Info>;

// The ids are absent when the reply gives none (or null): requests leave their keys out.
struct GXJHVoucherListModel {
    // Filled from two different replies, the game list and the role's voucher records, so a change
    // to this record or its table affects both requests.
    std::string gameNameOld;
    std::string gameName;
    std::string gameBigico;
    std::optional<std::string> ID;
    std::string statusStr;
};

// The role search result. Its ID accepts text or a number, as textRow does: 1024 and "1024" both
// become the text "1024".
struct GXJHVoucherRoleModel {
    std::string roleName;
    std::optional<std::string> ID;
};

struct GXRedlistItem {
    std::string menu_id;
    std::int64_t red_status = 0;
};

struct GXRedlist {
    std::vector<GXRedlistItem> list;
};

// Mapped from the whole reply, not from the part under "data" as the menu models are, which is why
// it has a data member of its own. When that member is absent, getBootRedlistStatus passes on an
// empty list.
struct GXRedlistData {
    std::optional<GXRedlist> data;
};


// The field tables (menu_models.cpp).
template <>
std::span<const platform::FieldRow<Items>> fieldsOf<Items>();
// TCItems needs its own table although it adds only scratch fields to Items: the lookup goes by
// exact type, and a span of rows for Items does not convert to one for TCItems. The aliases need
// none, since OTItems and HGItems are Items itself.
template <>
std::span<const platform::FieldRow<TCItems>> fieldsOf<TCItems>();
template <>
std::span<const platform::FieldRow<TLList>> fieldsOf<TLList>();
template <>
std::span<const platform::FieldRow<TLMenu_Info>> fieldsOf<TLMenu_Info>();
// Every MenuModel instantiation is a separate class, so the shared outer members are listed again
// for each menu. These declarations must be visible before the first modelFrom call for the type,
// as C++ requires of explicit specialisations.
template <>
std::span<const platform::FieldRow<GXTimeLimitGiftModel>> fieldsOf<GXTimeLimitGiftModel>();
template <>
std::span<const platform::FieldRow<List>> fieldsOf<List>();
template <>
std::span<const platform::FieldRow<Menu_Info>> fieldsOf<Menu_Info>();
template <>
std::span<const platform::FieldRow<GXJHPropsModel>> fieldsOf<GXJHPropsModel>();
template <>
std::span<const platform::FieldRow<TCSBList>> fieldsOf<TCSBList>();
template <>
std::span<const platform::FieldRow<TCList>> fieldsOf<TCList>();
template <>
std::span<const platform::FieldRow<TCMenu_Info>> fieldsOf<TCMenu_Info>();
template <>
std::span<const platform::FieldRow<GXTotalChargeModel>> fieldsOf<GXTotalChargeModel>();
template <>
std::span<const platform::FieldRow<OTHori_Title>> fieldsOf<OTHori_Title>();
template <>
std::span<const platform::FieldRow<OTPay_Rules>> fieldsOf<OTPay_Rules>();
template <>
std::span<const platform::FieldRow<OTMenu_InfoList>> fieldsOf<OTMenu_InfoList>();
template <>
std::span<const platform::FieldRow<OTMenu_Info>> fieldsOf<OTMenu_Info>();
template <>
std::span<const platform::FieldRow<GXOnlineTimeModel>> fieldsOf<GXOnlineTimeModel>();
template <>
std::span<const platform::FieldRow<HGProp_List>> fieldsOf<HGProp_List>();
template <>
std::span<const platform::FieldRow<HGList>> fieldsOf<HGList>();
template <>
std::span<const platform::FieldRow<HGMenu_Info>> fieldsOf<HGMenu_Info>();
template <>
std::span<const platform::FieldRow<GXHolidayGiftModel>> fieldsOf<GXHolidayGiftModel>();
template <>
std::span<const platform::FieldRow<GXJHVoucherListModel>> fieldsOf<GXJHVoucherListModel>();
template <>
std::span<const platform::FieldRow<GXJHVoucherRoleModel>> fieldsOf<GXJHVoucherRoleModel>();
template <>
std::span<const platform::FieldRow<GXRedlistItem>> fieldsOf<GXRedlistItem>();
template <>
std::span<const platform::FieldRow<GXRedlist>> fieldsOf<GXRedlist>();
template <>
std::span<const platform::FieldRow<GXRedlistData>> fieldsOf<GXRedlistData>();

}  // namespace gx
