// The landscape super turntable page.
#include "sdk/gx/store/super_turntable_page.h"

#include "platform/ui/gesture_recognizer.h"

#include <algorithm>

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;
using platform::ui::Rect;

namespace {

constexpr double kTrack = 146;

WheelPageLook superLook() {
    return {"gx.super", "GXFUNSDK.bundle/mall/turnable_super", "GXFUNSDK.bundle/mall/bg_superwelfareitem", 17,
            {94, 88},   {145, 128},                            "/getprop/superwelfare",                    superWheel()};
}

}  // namespace

double superProgressLength(std::int64_t used, std::int64_t extra, double length, bool fullWithoutGoal) {
    // Divided only with a goal: a goal of 0 would give inf or NaN.
    if (extra <= 0) return fullWithoutGoal && used > 0 ? length : 0;
    const float ratio = static_cast<float>(used) / static_cast<float>(extra);
    if (ratio >= 1) return length;
    return std::max(0.0, static_cast<double>(ratio) * length);
}

std::string superProgressText(std::int64_t used, std::int64_t extra) {
    return std::to_string(std::min(used, extra)) + "/" + std::to_string(extra);
}

GXSuperTurnTableCell::GXSuperTurnTableCell(const GXPageServices& services)
    : GXWheelPageCell(services, std::string(kKind), superLook()) {
    const auto& kit = services.kit;
    const Rect area = cellContentImage().frame();
    const Rect panel = welfareBg().frame();
    progressBg_ = makeView<platform::ui::ImageView>({panel.minX() + L(18), area.minY() + L(23), L(kTrack), L(14)});
    progressBg_->setImage(kit.images, "GXFUNSDK.bundle/mall/progress_super_bg");
    progressBg_->setAccessibilityId("gx.super.track");
    contentView().addSubview(progressBg_);
    progress_ = makeView<platform::ui::ImageView>({0, 0, L(kTrack), L(14)});
    progress_->setImage(kit.images, "GXFUNSDK.bundle/mall/progress_super");
    progress_->setAccessibilityId("gx.super.fill");
    progressBg_->addSubview(progress_);
    progressLabel_ = makeView<platform::ui::Label>({0, 0, L(kTrack), L(14)});
    progressLabel_->setFont("FZZhengHeiS-B-GB", L(10));
    progressLabel_->setTextColor(Color::rgb(255, 253, 251));
    progressLabel_->setAlignment(platform::ui::TextAlignment::Center);
    progressLabel_->setAccessibilityId("gx.super.progress");
    progressBg_->addSubview(progressLabel_);

    centerGift_ = makeView<platform::ui::ImageView>({panel.minX(), area.minY() + L(10), L(38), L(38)});
    centerGift_->setUserInteractionEnabled(true);
    centerGift_->setAccessibilityId("gx.super.claim");
    centerGift_->addGestureRecognizer(
        std::make_shared<platform::ui::TapGestureRecognizer>([this](auto&) { tapCenterGift(); }));
    contentView().addSubview(centerGift_);
}

void GXSuperTurnTableCell::binDataWithEvent(const std::string& menuId, const MenuTable& data, int) {
    if (menuId != kMenu) return;
    const auto found = data.find(menuId);
    const auto* model = found == data.end() ? nullptr : std::get_if<GXSuperTurnTableModel>(&found->second);
    model_ = model ? *model : GXSuperTurnTableModel{};
    menuId_ = model_.menu_id;
    queueDayGiftLook(model_.day_gift_get != 0);
    topTipLabel().setText(model_.rule_1);
    const STMenu_Info info = model_.menu_info.value_or(STMenu_Info{});
    if (!showWheel(!info.items.empty())) return;
    bindWheel(info.super_welfare_nums, info.items, info.title, info.rule_content, info.select_extra_items);
    if (info.select_extra_items && services().kit.remoteImages)
        services().kit.remoteImages->setImageWithURL(*centerGift_, info.select_extra_items->icon, "");
    const double fill =
        superProgressLength(info.super_welfare_nums_use, info.extra_items_nums, L(kTrack), /*fullWithoutGoal=*/true);
    progress_->setFrame({0, 0, fill, L(14)});
    progressLabel_->setText(superProgressText(info.super_welfare_nums_use, info.extra_items_nums));
}

void GXSuperTurnTableCell::dayGiftImageClick() { claimDayGift(model_.menu_id); }

void GXSuperTurnTableCell::tapCenterGift() {
    const auto& extra = model_.menu_info ? model_.menu_info->select_extra_items : std::nullopt;
    if (!extra) return;
    std::weak_ptr<View> weak = weak_from_this();
    handleModel().getsuperpropWelfare(
        extra->mid, userInfo(),
        [weak](const nlohmann::json&) {
            if (const auto self = weak.lock())
                static_cast<GXSuperTurnTableCell&>(*self).sendEvent(GXSubviewEventRefresh, kMenu);
        },
        [](const std::string&) {});
}

}  // namespace gx
