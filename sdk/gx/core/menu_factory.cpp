// Choosing and building a menu model by menu id.
#include "sdk/gx/core/menu_factory.h"

#include "platform/foundation/value_text.h"

namespace gx {

// Picks the record class by the menu id and fills it from the page data. The id is wrapped as JSON
// text for integerOfValue: "12" gives 12 and the turntable, while "abc" gives 0 and no model.
std::optional<AnyMenuModel> makeMenuModel(std::string_view menuId, const nlohmann::json& data) {
    const nlohmann::json idText = std::string(menuId);
    switch (platform::integerOfValue(&idText)) {
    case 2: return modelFrom<GXTimeLimitGiftModel>(data);
    case 3:
    case 4:
    case 5:
    case 7:
    // Five ids share this record, so the variant's type alone can't tell their menus apart.
    case 9: return modelFrom<GXJHPropsModel>(data);
    case 6: return modelFrom<GXTotalChargeModel>(data);
    case 8: return modelFrom<GXOnlineTimeModel>(data);
    case 10: return modelFrom<GXHolidayGiftModel>(data);
    case 11:
    case 14: return modelFrom<GXResourcesPropsModel>(data);
    case 12: return modelFrom<GXTurnTablePropsModel>(data);
    case 13: return modelFrom<GXSuperTurnTableModel>(data);
    case 15: return modelFrom<GXBugTurnTableModel>(data);
    default: return std::nullopt;
    }
}

}  // namespace gx
