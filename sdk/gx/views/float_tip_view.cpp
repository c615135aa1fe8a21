// The prop tooltip.
#include "sdk/gx/views/float_tip_view.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <string>

namespace gx {

using platform::ui::Color;
using platform::ui::Label;

namespace {

std::shared_ptr<Label> tipLabel(std::string id) {
    auto label = std::make_shared<Label>();
    label->setNumberOfLines(0);
    label->setTextColor(Color::rgb(164, 70, 56));
    label->setAlignment(platform::ui::TextAlignment::Left);
    label->setAccessibilityId(std::move(id));
    return label;
}

}  // namespace

GXFloatTipView::GXFloatTipView(const GXViewKit& kit) : kit_(kit) {
    setAccessibilityId("gx.tip");
    // The bubble only tells: a tap on a prop it lies over reaches that prop, which shows its own.
    setUserInteractionEnabled(false);
    floatBg_ = std::make_shared<platform::ui::ImageView>();
    floatBg_->setImage(kit_.images, "GXFUNSDK.bundle/gifts/props_tool_tips");
    floatBg_->setAccessibilityId("gx.tip.background");
    titleLabel_ = tipLabel("gx.tip.title");
    descLabel_ = tipLabel("gx.tip.desc");
    addSubview(floatBg_);
    floatBg_->addSubview(titleLabel_);
    floatBg_->addSubview(descLabel_);
}

void GXFloatTipView::setModel(std::shared_ptr<const Items> model) {
    model_ = std::move(model);
    if (!model_) return;
    const auto S = [&](double x) { return kit_.S(x); };
    titleLabel_->setText(type_ == kNameOnlyType ? model_->name
                                                : model_->name + " * " + std::to_string(model_->amount));
    descLabel_->setText(model_->desc);
    titleLabel_->setFont("FZCuYuan-M03S", S(12));
    descLabel_->setFont("FZCuYuan-M03S", S(10));
    // Measured heights pass through the scale like design units.
    const double h1 = kit_.measure(*titleLabel_, titleLabel_->text(), S(137)).height + 5;
    titleLabel_->setFrame({S(10), S(10), S(137), S(h1)});
    const double h2 = kit_.measure(*descLabel_, descLabel_->text(), S(137)).height + 5;
    descLabel_->setFrame({S(10), titleLabel_->frame().maxY(), S(137), S(h2)});
    floatBg_->setFrame({S(0), S(0), S(157), S(h1 + 20 + h2)});
    setFrame(floatBg_->frame());
}

void GXFloatTipView::describe(nlohmann::json& out) const { out["type"] = type_; }

std::shared_ptr<GXFloatTipView> showFloatTip(const GXViewKit& kit, platform::ui::View& container,
                                             const platform::ui::View& anchor, std::shared_ptr<const Items> model,
                                             std::int64_t type) {
    std::vector<std::shared_ptr<platform::ui::View>> old;
    for (const auto& view : container.subviews())
        if (view->kind() == GXFloatTipView::kKind) old.push_back(view);
    for (const auto& view : old) view->removeFromSuperview();

    auto tip = std::make_shared<GXFloatTipView>(kit);
    tip->setType(type);
    tip->setModel(std::move(model));
    const platform::ui::Size size = tip->frame().size;
    const platform::ui::Rect at = anchor.convertRect(anchor.bounds(), &container);
    const platform::ui::Rect area = container.bounds();
    double x = at.maxX();
    if (x + size.width > area.maxX()) x = at.minX() - size.width;
    x = std::clamp(x, area.minX(), std::max(area.minX(), area.maxX() - size.width));
    const double y = std::clamp(at.minY(), area.minY(), std::max(area.minY(), area.maxY() - size.height));
    tip->setFrame({x, y, size.width, size.height});
    container.addSubview(tip);

    std::weak_ptr<platform::ui::View> weak = tip;
    kit.loop.addTimer(std::chrono::duration_cast<platform::RunLoop::Duration>(
                          std::chrono::duration<double>(GXFloatTipView::kShowSeconds)),
                      [weak] {
                          if (const auto shown = weak.lock()) shown->removeFromSuperview();
                      });
    return tip;
}

}  // namespace gx
