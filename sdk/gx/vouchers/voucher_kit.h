// What the voucher pages and pop-ups draw and ask with: the shared views' kit, the props-mall
// client behind their request view models and HUD, and the keyboard of their text fields.
#pragma once

#include "sdk/gx/core/mall_client.h"
#include "sdk/gx/pages/page_events.h"
#include "sdk/gx/views/view_kit.h"

#include "platform/ui/attributed_text.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/table_view.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string_view>

namespace gx {

// Every member outlives the pages made with it.
struct GXPageKit {
    GXViewKit view;
    const MallClient& client;
    // Null: the fields show and take typed input but never the focus.
    platform::ui::Keyboard* keyboard = nullptr;
};
inline GXPageKit pageKit(const GXPageServices& services, platform::ui::Keyboard* keyboard) {
    return {services.kit, services.client, keyboard};
}


inline constexpr const char* kVoucherIconPlaceholder = "GXFUNSDK.bundle/gifts/voucher_reco_icon.png";

// A custom button on "time_btn_normal" with the outlined small-button title.
std::shared_ptr<platform::ui::Button> smallButton(const GXViewKit& kit, const platform::ui::Rect& frame,
                                                  std::string_view title, double fontSize);
// An empty text, then the picture inline with the bounds, then the text (no attributes of its own).
platform::ui::AttributedString iconText(const GXViewKit& kit, std::string_view imageName,
                                        const platform::ui::Rect& bounds, std::string_view text);

// The placeholder icon at once, then the picture at `url` when the kit has a loader.
void loadVoucherIcon(const GXViewKit& kit, platform::ui::ImageView& icon, std::string_view url);

// A plain table as every voucher list has it: clear, no separators, indicator or bounce.
std::shared_ptr<platform::ui::TableView> voucherTable(const platform::ui::Rect& frame, double estimatedRow);

}  // namespace gx
