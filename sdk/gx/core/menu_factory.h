// The menu-model factory: a menu id chooses the record class its page data becomes.
#pragma once

#include "sdk/gx/core/store_models.h"

#include <optional>
#include <string_view>
#include <variant>

namespace gx {

using AnyMenuModel = std::variant<GXTimeLimitGiftModel, GXJHPropsModel, GXTotalChargeModel, GXOnlineTimeModel,
                                  GXHolidayGiftModel, GXResourcesPropsModel, GXTurnTablePropsModel,
                                  GXSuperTurnTableModel, GXBugTurnTableModel>;

// By the id's leading decimal digits (non-numeric counts as 0): 2 time-limit, 3 4 5 7 9 props,
// 6 total charge, 8 online time, 10 holiday, 11 14 resources, 12 turntable, 13 super turntable,
// 15 bug turntable; none for any other id.
std::optional<AnyMenuModel> makeMenuModel(std::string_view menuId, const nlohmann::json& data);

}  // namespace gx
