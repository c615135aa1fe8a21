// The props pages' shared rules and their registration.
#include "sdk/gx/store/props_store_pages.h"

#include "sdk/gx/pages/base_page_cell.h"
#include "sdk/gx/store/cabinet_page.h"
#include "sdk/gx/store/sponsor_vip_page.h"

#include <cmath>

namespace gx {

// Holds the rules and texts that the props pages share. An entry's flags decide the action it
// offers and whether a free activation is still being waited for; the key built from menu, ID and
// title names its countdown. A claim sends the request and, on success, shows a message and calls
// the caller's refresh.
PropsEntryAction propsEntryAction(const RPList& entry) {
    if (entry.is_open == 1 || entry.is_buy == 1)
        return entry.prop_get == 1 ? PropsEntryAction::Claimed : PropsEntryAction::Claim;
    return PropsEntryAction::Activate;
}

bool waitsForFreeActivation(const RPList& entry) {
    // Flag values other than 0 and 1 count as not owned in propsEntryAction, but they also rule
    // out waiting here.
    return entry.is_open == 0 && entry.is_buy == 0 && freeActivationSeconds(entry) >= 1;
}

std::int64_t freeActivationSeconds(const RPList& entry) { return clampServerSeconds(entry.free_times); }

std::string propsCountdownKey(std::string_view menuId, const RPList& entry) {
    return std::string(menuId) + "-" + entry.ID + entry.title;
}

std::string freeActivationText(double seconds) {
    // Converting a NaN or a value outside the integer's range is undefined in C++, so non-finite
    // input becomes 0 and the rest is clamped first.
    const double value = std::isfinite(seconds) ? std::clamp(seconds, -9e15, 9e15) : 0;
    const auto days = static_cast<std::int64_t>(std::trunc(value / 86400));
    const auto whole = static_cast<std::int64_t>(std::trunc(value));
    // 93784 seconds give 1 day, 26 % 24 = 2 hours and 1563 % 60 = 3 minutes; the last 4 seconds
    // are dropped.
    return std::to_string(days) + "天" + std::to_string((whole / 3600) % 24) + "时" + std::to_string((whole / 60) % 60) +
           "分";
}

std::string propsRewardLines(std::span<const Items> items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += "\n";
        text += items[i].name + " * " + std::to_string(items[i].amount);
    }
    return text;
}

std::shared_ptr<platform::ui::Label> propsLabel(const char* font, double size, platform::ui::Color color,
                                                platform::ui::TextAlignment alignment, int lines) {
    auto label = platform::ui::makeView<platform::ui::Label>(platform::ui::Rect{});
    label->setFont(font, size);
    label->setTextColor(color);
    label->setAlignment(alignment);
    label->setNumberOfLines(lines);
    return label;
}

void claimPropsEntry(GXJHPropsGiftsViewModel& viewModel, const GXPageServices& services, const SuperRoleModel& role,
                     const std::string& menuId, const RPList& entry, const std::string& path,
                     std::function<void(const std::string& menuId)> refresh) {
    // The success callback refers to the client, which must outlive the request, while the menu id
    // and refresh are stored in the callback itself.
    const MallClient& client = services.client;
    viewModel.getpropInfinite(
        menuId, role, entry.ID, path,
        [&client, menuId, refresh = std::move(refresh)](const nlohmann::json&) {
            client.show("领取成功");
            refresh(menuId);
        },
        [](const std::string&) {});
}

void addPropsStorePages(GiftPageTable& pages) {
    pages.add(11, GXResourceCabinetCell::kKind,
              [](const GXPageServices& services) { return std::make_shared<GXResourceCabinetCell>(services); });
    pages.add(14, GXSponsorVIPPropsCell::kKind,
              [](const GXPageServices& services) { return std::make_shared<GXSponsorVIPPropsCell>(services); });
}

}  // namespace gx
