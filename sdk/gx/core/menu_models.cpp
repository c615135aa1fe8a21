// Field tables of the menu, item, voucher, red-list and store records.
#include "sdk/gx/core/menu_models.h"
#include "sdk/gx/core/store_models.h"

namespace gx {

using platform::FieldRow;

namespace {

// The common menu shape over any menu_info record.
template <class Info>
std::span<const FieldRow<MenuModel<Info>>> menuFields() {
    using M = MenuModel<Info>;
    // Binds the JSON keys of menu pages, vouchers and red marks to record members. Each fieldsOf
    // specialisation returns a view of a table, and rows for nested objects and lists lead on to
    // other record types, so a page is filled from the menu shell down through menu_info to its
    // entries and items. The tables are static because the returned spans only point at them; a
    // local table would leave a dangling view. Each is built once, on the first call. A new JSON
    // key needs both a member and a row here.
    static const FieldRow<M> rows[] = {
        {"rule_1", &M::rule_1},     {"rule_2", &M::rule_2},
        {"rule_3", &M::rule_3},     {"id", &M::ID},
        {"game_id", &M::game_id},   {"title", &M::title},
        {"role_id", &M::role_id},   {"day_gift_get", &M::day_gift_get},
        {"menu_id", &M::menu_id},   {"server_id", &M::server_id},
        objectRow<M, Info>("menu_info", &M::menu_info),
    };
    return rows;
}

// The common item shape, for Items and the records that extend it.
template <class Item>
std::span<const FieldRow<Item>> itemFields() {
    // The pointers name members of Items, and the casts turn them into members of Item so that the
    // rows have the derived record's type. This compiles only while Item is Items or derives from
    // it. Each Item type gets its own static table.
    static const FieldRow<Item> rows[] = {
        {"amount", static_cast<std::int64_t Item::*>(&Items::amount)},
        {"desc", static_cast<std::string Item::*>(&Items::desc)},
        {"mid", static_cast<std::string Item::*>(&Items::mid)},
        {"bind", static_cast<std::int64_t Item::*>(&Items::bind)},
        {"type", static_cast<std::int64_t Item::*>(&Items::type)},
        {"name", static_cast<std::string Item::*>(&Items::name)},
        {"icon", static_cast<std::string Item::*>(&Items::icon)},
    };
    return rows;
}

}  // namespace

template <>
std::span<const FieldRow<Items>> fieldsOf<Items>() {
    // The plain item adds nothing to the common shape, so a key added to itemFields reaches this
    // record and the extended ones alike.
    return itemFields<Items>();
}

template <>
std::span<const FieldRow<TCItems>> fieldsOf<TCItems>() {
    // The scratch fields are never in the JSON.
    return itemFields<TCItems>();
}

template <>
std::span<const FieldRow<TLList>> fieldsOf<TLList>() {
    using R = TLList;
    // The fixed and the optional gifts are two separate lists, each with its own kMaxReplyItems
    // cap, so one entry can hold up to twice that many gifts.
    static const FieldRow<R> rows[] = {
        {"good_id", &R::good_id},
        {"gift_name", &R::gift_name},
        {"is_buy", &R::is_buy},
        {"gift_money", &R::gift_money},
        {"optional_num", &R::optional_num},
        {"is_all_fixed", &R::is_all_fixed},
        listRow<R, Fixed_Gift>("fixed_gift", &R::fixed_gift, kMaxReplyItems),
        listRow<R, Optional_Gift>("optional_gift", &R::optional_gift, kMaxReplyItems),
    };
    return rows;
}

template <>
std::span<const FieldRow<TLMenu_Info>> fieldsOf<TLMenu_Info>() {
    using R = TLMenu_Info;
    // The entries use the kMaxMenuEntries cap, while the gifts inside each entry use the cap for
    // items. The two limits apply at different depths and multiply.
    static const FieldRow<R> rows[] = {
        {"gift_no_name", &R::gift_no_name},
        {"day", &R::day},
        {"gift_no", &R::gift_no},
        {"name", &R::name},
        {"cache", &R::cache},
        {"refresh_time", &R::refresh_time},
        listRow<R, TLList>("list", &R::list, kMaxMenuEntries),
    };
    return rows;
}

template <>
std::span<const FieldRow<List>> fieldsOf<List>() {
    using R = List;
    // This entry belongs to the props record, which menus 3, 4, 5, 7 and 9 share, so its keys
    // serve five pages. Removing a row because one page doesn't use it can blank a field on
    // another. The key "id" fills the member ID, as in the tables below.
    static const FieldRow<R> rows[] = {
        {"good_id", &R::good_id},
        {"lost_time", &R::lost_time},
        {"money", &R::money},
        {"good_name", &R::good_name},
        {"good_desc", &R::good_desc},
        {"is_buy", &R::is_buy},
        {"refresh_time", &R::refresh_time},
        {"is_get", &R::is_get},
        {"content", &R::content},
        {"id", &R::ID},
        {"total_money", &R::total_money},
        {"title", &R::title},
        {"is_open", &R::is_open},
        listRow<R, Items>("items", &R::items, kMaxReplyItems),
    };
    return rows;
}

template <>
std::span<const FieldRow<Menu_Info>> fieldsOf<Menu_Info>() {
    using R = Menu_Info;
    // Its total_money is the page's own and is separate from the total_money of each entry in the
    // list.
    static const FieldRow<R> rows[] = {
        {"get_nums", &R::get_nums},
        {"total_money", &R::total_money},
        listRow<R, List>("list", &R::list, kMaxMenuEntries),
    };
    return rows;
}

template <>
std::span<const FieldRow<TCSBList>> fieldsOf<TCSBList>() {
    using R = TCSBList;
    // The innermost level of the total-charge page. It is identified by full_id, not id, and its
    // items are TCItems, which carry scratch fields beside the parsed ones.
    static const FieldRow<R> rows[] = {
        {"full_id", &R::full_id},
        {"content", &R::content},
        {"total_money", &R::total_money},
        {"title", &R::title},
        {"is_get", &R::is_get},
        {"is_open", &R::is_open},
        listRow<R, TCItems>("items", &R::items, kMaxReplyItems),
    };
    return rows;
}

template <>
std::span<const FieldRow<TCList>> fieldsOf<TCList>() {
    using R = TCList;
    // The key "list" occurs twice on the way down: menu_info holds a list of these records, and
    // each of them holds a list of TCSBList. Each level is capped by itself, so with a cap of N a
    // page can reach N times N inner entries.
    static const FieldRow<R> rows[] = {
        {"content", &R::content},
        {"id", &R::ID},
        {"total_money", &R::total_money},
        {"title", &R::title},
        {"refresh_time", &R::refresh_time},
        {"day_nums", &R::day_nums},
        listRow<R, TCSBList>("list", &R::list, kMaxMenuEntries),
    };
    return rows;
}

template <>
std::span<const FieldRow<TCMenu_Info>> fieldsOf<TCMenu_Info>() {
    using R = TCMenu_Info;
    // Only the outer "list" is bound here; the inner one of the same name belongs to TCList.
    static const FieldRow<R> rows[] = {
        {"total_money", &R::total_money},
        listRow<R, TCList>("list", &R::list, kMaxMenuEntries),
    };
    return rows;
}

template <>
std::span<const FieldRow<OTHori_Title>> fieldsOf<OTHori_Title>() {
    using R = OTHori_Title;
    // These records come from "horizontal_title", a list beside the main one, and hold no items.
    static const FieldRow<R> rows[] = {
        {"id", &R::ID},
        {"title", &R::title},
        {"contents", &R::contents},
        {"total_money", &R::total_money},
    };
    return rows;
}

template <>
std::span<const FieldRow<OTPay_Rules>> fieldsOf<OTPay_Rules>() {
    using R = OTPay_Rules;
    // Here "items" is a single object, not a list as in most other records, so it takes objectRow
    // and the member is one OTItems. Changing the row means changing the member's type as well.
    static const FieldRow<R> rows[] = {
        {"pid", &R::pid},
        {"is_open", &R::is_open},
        {"is_get", &R::is_get},
        objectRow<R, OTItems>("items", &R::items),
    };
    return rows;
}

template <>
std::span<const FieldRow<OTMenu_InfoList>> fieldsOf<OTMenu_InfoList>() {
    using R = OTMenu_InfoList;
    // The entry has its own online_times, apart from the page's value of the same name.
    static const FieldRow<R> rows[] = {
        {"tid", &R::tid},
        {"title", &R::title},
        {"contents", &R::contents},
        {"online_times", &R::online_times},
        listRow<R, OTPay_Rules>("pay_rules", &R::pay_rules, kMaxMenuEntries),
    };
    return rows;
}

template <>
std::span<const FieldRow<OTMenu_Info>> fieldsOf<OTMenu_Info>() {
    using R = OTMenu_Info;
    // Two independent lists lie side by side, each capped on its own; nothing here matches their
    // lengths, so code that pairs them by index must check both. The order of rows doesn't follow
    // a fixed pattern, as each row names its key.
    static const FieldRow<R> rows[] = {
        listRow<R, OTMenu_InfoList>("list", &R::list, kMaxMenuEntries),
        {"online_times", &R::online_times},
        {"total_money", &R::total_money},
        listRow<R, OTHori_Title>("horizontal_title", &R::horizontal_title, kMaxMenuEntries),
    };
    return rows;
}

template <>
std::span<const FieldRow<HGProp_List>> fieldsOf<HGProp_List>() {
    using R = HGProp_List;
    // The innermost level of the holiday page, reached through menu_info, list and prop_list; its
    // items are bounded by the item cap.
    static const FieldRow<R> rows[] = {
        {"id", &R::ID},
        {"contents", &R::contents},
        {"title", &R::title},
        {"total_money", &R::total_money},
        {"is_open", &R::is_open},
        {"is_get", &R::is_get},
        listRow<R, HGItems>("items", &R::items, kMaxReplyItems),
    };
    return rows;
}

template <>
std::span<const FieldRow<HGList>> fieldsOf<HGList>() {
    using R = HGList;
    // The start and end times belong to the whole event, while the open and claimed marks sit on
    // each prop_list entry.
    static const FieldRow<R> rows[] = {
        listRow<R, HGProp_List>("prop_list", &R::prop_list, kMaxMenuEntries),
        {"id", &R::ID},
        {"contents", &R::contents},
        {"title", &R::title},
        {"start_time", &R::start_time},
        {"end_time", &R::end_time},
    };
    return rows;
}

template <>
std::span<const FieldRow<HGMenu_Info>> fieldsOf<HGMenu_Info>() {
    using R = HGMenu_Info;
    // In spite of its name, "list" is one object on the holiday page, so it is read with objectRow
    // and has no entry cap.
    static const FieldRow<R> rows[] = {objectRow<R, HGList>("list", &R::list)};
    return rows;
}

template <>
std::span<const FieldRow<GXJHVoucherListModel>> fieldsOf<GXJHVoucherListModel>() {
    using R = GXJHVoucherListModel;
    // The id goes through textRow, unlike the other keys, which are bound to their members
    // directly. The voucher role's id is read the same way, so keep the two alike.
    static const FieldRow<R> rows[] = {
        {"gameNameOld", &R::gameNameOld}, {"gameName", &R::gameName}, {"gameBigico", &R::gameBigico},
        textRow<R>("id", &R::ID),         {"statusStr", &R::statusStr},
    };
    return rows;
}

template <>
std::span<const FieldRow<GXJHVoucherRoleModel>> fieldsOf<GXJHVoucherRoleModel>() {
    using R = GXJHVoucherRoleModel;
    static const FieldRow<R> rows[] = {{"roleName", &R::roleName}, textRow<R>("id", &R::ID)};
    return rows;
}

template <>
std::span<const FieldRow<GXRedlistItem>> fieldsOf<GXRedlistItem>() {
    using R = GXRedlistItem;
    // One menu's red mark: the menu id ties it to the menu, and red_status holds its state.
    static const FieldRow<R> rows[] = {{"menu_id", &R::menu_id}, {"red_status", &R::red_status}};
    return rows;
}

template <>
std::span<const FieldRow<GXRedlist>> fieldsOf<GXRedlist>() {
    using R = GXRedlist;
    // The middle of three levels: the marks are found at data.list, and this record holds the
    // list.
    static const FieldRow<R> rows[] = {listRow<R, GXRedlistItem>("list", &R::list, kMaxMenuEntries)};
    return rows;
}

template <>
std::span<const FieldRow<GXRedlistData>> fieldsOf<GXRedlistData>() {
    using R = GXRedlistData;
    // The outermost level. It unwraps "data", so it expects the reply that contains that key, not
    // the object beneath it.
    static const FieldRow<R> rows[] = {objectRow<R, GXRedlist>("data", &R::data)};
    return rows;
}

template <>
std::span<const FieldRow<RPList>> fieldsOf<RPList>() {
    using R = RPList;
    // The free items and the paid-for entry's items are separate lists of different types, each
    // capped at kMaxReplyItems. The counts welfare_nums and super_welfare_nums are kept per entry
    // here, whereas the turntable pages hold theirs in menu_info.
    static const FieldRow<R> rows[] = {
        {"is_open", &R::is_open},
        {"free_times", &R::free_times},
        {"id", &R::ID},
        {"title", &R::title},
        {"rule_content", &R::rule_content},
        {"money", &R::money},
        {"prop_img", &R::prop_img},
        {"game_coin", &R::game_coin},
        {"welfare_nums", &R::welfare_nums},
        {"super_welfare_nums", &R::super_welfare_nums},
        {"prop_get", &R::prop_get},
        {"is_buy", &R::is_buy},
        listRow<R, RPFree_Items>("free_items", &R::free_items, kMaxReplyItems),
        listRow<R, RPItems>("items", &R::items, kMaxReplyItems),
    };
    return rows;
}

template <>
std::span<const FieldRow<RPMenu_Info>> fieldsOf<RPMenu_Info>() {
    using R = RPMenu_Info;
    // The resources page has nothing but its entries at this level; menus 11 and 14 both use it.
    static const FieldRow<R> rows[] = {listRow<R, RPList>("list", &R::list, kMaxMenuEntries)};
    return rows;
}

template <>
std::span<const FieldRow<WTMenu_Info>> fieldsOf<WTMenu_Info>() {
    using R = WTMenu_Info;
    // The turntable has no list of entries: its items hang directly on menu_info. The rare item is
    // a single object beside them, not one of the list.
    static const FieldRow<R> rows[] = {
        {"title", &R::title},
        {"rule_content", &R::rule_content},
        {"welfare_nums", &R::welfare_nums},
        listRow<R, WTItems>("items", &R::items, kMaxReplyItems),
        objectRow<R, WTRareItems>("rare_items", &R::rare_items),
    };
    return rows;
}

template <>
std::span<const FieldRow<STMenu_Info>> fieldsOf<STMenu_Info>() {
    using R = STMenu_Info;
    // The chosen extra gift is one object, apart from the items list, so it doesn't count towards
    // that list's cap. The turns and the turns used are two separate keys, and nothing here checks
    // one against the other.
    static const FieldRow<R> rows[] = {
        {"title", &R::title},
        {"rule_content", &R::rule_content},
        {"super_welfare_nums", &R::super_welfare_nums},
        {"extra_items_nums", &R::extra_items_nums},
        {"super_welfare_nums_use", &R::super_welfare_nums_use},
        objectRow<R, Select_Extra_Items>("select_extra_items", &R::select_extra_items),
        listRow<R, STItems>("items", &R::items, kMaxReplyItems),
    };
    return rows;
}

template <>
std::span<const FieldRow<BTRules>> fieldsOf<BTRules>() {
    using R = BTRules;
    static const FieldRow<R> rows[] = {
        {"id", &R::ID},
        {"online_times",
         [](R& record, const nlohmann::json& value) {
             // A number and a text both end as text: 30 and "30" each give "30". Other kinds leave
             // the member as it was, because textOfValue would turn null into "<null>" and true
             // into "1", which would then pass for a time.
             if (value.is_string() || value.is_number()) record.online_times = platform::textOfValue(&value);
         }},
        {"get_nums", &R::get_nums},
        {"is_open", &R::is_open},
        {"is_get", &R::is_get},
    };
    return rows;
}

template <>
std::span<const FieldRow<BTList>> fieldsOf<BTList>() {
    using R = BTList;
    // The rules are menu entries and take that cap, while the items take the item cap; the rare
    // item stands outside both as a single object. The id of a rule, not the id of this record, is
    // what a claim of earned draws sends.
    static const FieldRow<R> rows[] = {
        {"id", &R::ID},
        {"title", &R::title},
        {"content", &R::content},
        {"bugs_nums", &R::bugs_nums},
        listRow<R, BTRules>("rules", &R::rules, kMaxMenuEntries),
        listRow<R, BTItems>("items", &R::items, kMaxReplyItems),
        objectRow<R, BTRareItems>("rare_items", &R::rare_items),
    };
    return rows;
}

template <>
std::span<const FieldRow<BTMenu_Info>> fieldsOf<BTMenu_Info>() {
    using R = BTMenu_Info;
    // As on the holiday page, "list" is one object here, so the bug turntable has a single set of
    // rules and items.
    static const FieldRow<R> rows[] = {objectRow<R, BTList>("list", &R::list)};
    return rows;
}

template <>
std::span<const FieldRow<GXTimeLimitGiftModel>> fieldsOf<GXTimeLimitGiftModel>() {
    // This compiles only while the model is the menu shell over this very menu_info type, since
    // the span's element types must agree. Each menu_info type gets its own copy of the shell's
    // table, so a change to the shell's rows reaches all nine menu models.
    return menuFields<TLMenu_Info>();
}
template <>
std::span<const FieldRow<GXJHPropsModel>> fieldsOf<GXJHPropsModel>() {
    // The shell's menu_id remains the way to tell apart the five menus that use this model.
    return menuFields<Menu_Info>();
}
template <>
std::span<const FieldRow<GXTotalChargeModel>> fieldsOf<GXTotalChargeModel>() {
    // The deepest of the pages: items lie below two nested lists.
    return menuFields<TCMenu_Info>();
}
template <>
std::span<const FieldRow<GXOnlineTimeModel>> fieldsOf<GXOnlineTimeModel>() {
    return menuFields<OTMenu_Info>();
}
template <>
std::span<const FieldRow<GXHolidayGiftModel>> fieldsOf<GXHolidayGiftModel>() {
    return menuFields<HGMenu_Info>();
}
template <>
std::span<const FieldRow<GXResourcesPropsModel>> fieldsOf<GXResourcesPropsModel>() {
    // Shared by menus 11 and 14.
    return menuFields<RPMenu_Info>();
}
template <>
std::span<const FieldRow<GXTurnTablePropsModel>> fieldsOf<GXTurnTablePropsModel>() {
    return menuFields<WTMenu_Info>();
}
template <>
std::span<const FieldRow<GXSuperTurnTableModel>> fieldsOf<GXSuperTurnTableModel>() {
    return menuFields<STMenu_Info>();
}
template <>
std::span<const FieldRow<GXBugTurnTableModel>> fieldsOf<GXBugTurnTableModel>() {
    // A further menu type needs a specialisation like these, a place in AnyMenuModel and a case in
    // makeMenuModel; without the case its id gives no model.
    return menuFields<BTMenu_Info>();
}

}  // namespace gx
