// Fuzz target: a props-mall server reply body read the way the SDK reads it: the envelope's code and
// msg, the tolerant getters, every menu model by id, the item, voucher, role and red-list records,
// the role and order records, the boot index grouped against a configuration from the same body, the
// level gift, the online reply's bug flag and the notice with its body.
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include "sdk/gx/core/boot_models.h"
#include "sdk/gx/core/data_format.h"
#include "sdk/gx/core/level_models.h"
#include "sdk/gx/core/notice_request.h"
#include "sdk/gx/core/menu_factory.h"
#include "sdk/gx/core/role_models.h"
#include "sdk/gx/core/safe_access.h"

#include "platform/foundation/value_text.h"

#include <variant>

namespace larch::fuzz {
namespace {

template <class Model>
void requireMenuCaps(const Model& model) {
    if (!model.menu_info) return;
    if constexpr (requires { model.menu_info->list.size(); }) {
        require(model.menu_info->list.size() <= gx::kMaxMenuEntries, "a menu list stops at its cap");
    }
}

}  // namespace

bool fuzzMallReplies(const uint8_t* data, size_t size) {
    // Read as the SDK reads a reply body.
    const std::optional<nlohmann::json> parsed = gx::jsonWithString(asText(data, size));
    if (!parsed || !parsed->is_object()) return false;
    const nlohmann::json& reply = *parsed;

    // An empty text is a code's text form too; only a missing code reads as "(null)".
    const std::string code = platform::textOfMember(reply, "code");
    platform::textOfMember(reply, "msg");
    require(reply.contains("code") || code == "(null)", "a missing code reads as (null)");
    for (const char* path : {"code", "data", "data.list", "data.order_id", "data.records", "@code", "data.imgBase64"}) {
        gx::safeStringForKeyPath(reply, path);
        gx::safeIntForKeyPath(reply, path);
        gx::safeBoolForKeyPath(reply, path, true);
        gx::safeFloatString2DecimalForKeyPath(reply, path);
        require(gx::safeArrayForKeyPath(reply, path).is_array(), "the array getter answers an array");
        require(gx::safeDictionaryForKeyPath(reply, path).is_object(), "the dictionary getter answers an object");
    }

    const nlohmann::json body = gx::safeDictionaryForKeyPath(reply, "data");
    for (int id = 0; id <= 16; ++id) {
        const auto model = gx::makeMenuModel(std::to_string(id), body);
        if (model) std::visit([](const auto& made) { requireMenuCaps(made); }, *model);
    }
    const auto items = gx::modelsFrom<gx::Items>(gx::safeArrayForKeyPath(reply, "data.list"), gx::kMaxReplyItems);
    require(items.size() <= gx::kMaxReplyItems, "an item list stops at its cap");
    gx::modelsFrom<gx::GXJHVoucherListModel>(gx::safeArrayForKeyPath(reply, "data"), gx::kMaxReplyItems);
    gx::modelsFrom<gx::GXJHVoucherListModel>(gx::safeArrayForKeyPath(reply, "data.records"), gx::kMaxReplyItems);
    gx::modelsFrom<gx::GXJHVoucherRoleModel>(gx::safeArrayForKeyPath(reply, "data"), gx::kMaxReplyItems);
    const auto redlist = gx::modelFrom<gx::GXRedlistData>(reply);
    if (redlist.data) require(redlist.data->list.size() <= gx::kMaxMenuEntries, "the red list stops at its cap");
    gx::roleModelFrom(reply);
    gx::payModelFrom(body);

    const auto boot = gx::modelFrom<gx::GXJHBootIndex>(body);
    require(boot.menu_list.size() <= gx::kMaxBootTexts, "a menu list of the boot index stops at its cap");
    const auto info = gx::modelFrom<gx::GXJHMenuInfo>(body);
    const gx::GroupedMenus grouped = gx::groupMenus(boot.menu_list, info);
    require(grouped.hall.size() <= boot.menu_list.size() * info.menuHallInfo.size(), "grouping only picks configured entries");
    if (boot.time) {
        require(boot.time->level_list.size() <= gx::kMaxBootTexts, "the level ranges stop at their cap");
        gx::levelInRanges(boot.time->level_list, gx::safeStringForKeyPath(reply, "data.role_level"));
    }

    const auto level = gx::modelFrom<gx::GXJHTimeLevelModel>(body);
    require(level.items.size() <= gx::kMaxReplyItems, "the level gift's items stop at their cap");
    platform::textOfValue(gx::valueForKeyPath(reply, "data.bug_time"));
    if (const auto notice = gx::noticeFromReply(reply)) {
        require(!notice->notice_title.empty() && notice->notice_title != "(null)", "a notice shown has a title");
        const auto content = gx::dictionaryWithJsonString(notice->notice_content);
        if (content) require(content->is_object(), "a notice body is read only as an object");
    }
    return true;
}

}  // namespace larch::fuzz

LARCH_FUZZ_ENTRY(fuzzMallReplies)
