// What a landscape gift page needs and says: the event codes a page or child cell sends, the
// handler that carries them, and the services every page is built with.
#pragma once

#include "sdk/gx/core/countdown.h"
#include "sdk/gx/core/mall_client.h"
#include "sdk/gx/core/menu_models.h"
#include "sdk/gx/views/view_kit.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace gx {

enum GXSubviewEventType : int {
    GXSubviewEventBuy = 0,
    GXSubviewEventRefresh = 1,
    GXSubviewEventTierClaim = 2,
    GXSubviewEventOnlineClaim = 3,
    GXSubviewEventHolidayClaim = 4,
    GXSubviewEventActivate = 6,
    GXSubviewEventPrivilegeBuy = 7,
    GXSubviewEventRecharge = 8,
};

// A page's or child cell's report: the code and its data.
using GXEventHandler = std::function<void(int type, const nlohmann::json& data)>;

// Everything a page is built with; every member outlives the pages.
struct GXPageServices {
    GXViewKit kit;
    // The page's own request view model talks through it; its message sink is the HUD's error style.
    const MallClient& client;
    Countdown& countdown;
};

// A privilege tier as event data: the record's fields under their JSON names.
nlohmann::json tierRecordJson(const List& tier);

}  // namespace gx
