// The portrait limited-time gift page.
#include "sdk/gx/pages/portrait_limit_time_page.h"

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;

// Shows the limited-time packs of menu 2 with a count label above them. drawIt places the labels,
// adds the table that packs_ already holds and gives packs_ its hooks; binDataWithEvent then fills
// the common labels through bindCommon and passes the model to packs_. From there packs_ reports
// back through the hooks, for events, for the discount window and for the count text. `make` runs
// drawIt after make_shared because the hooks need weak_from_this, which is empty while the
// constructor runs.
std::shared_ptr<GXPorLimiltTimeGiftCell> GXPorLimiltTimeGiftCell::make(const GXPageServices& services) {
    auto page = std::make_shared<GXPorLimiltTimeGiftCell>(services);
    page->drawIt();
    return page;
}

GXPorLimiltTimeGiftCell::GXPorLimiltTimeGiftCell(const GXPageServices& services)
    : PortraitGiftPage(services, std::string(kKind)),
      packs_(services, {services.kit.P(22), services.kit.P(95), services.kit.P(325), services.kit.P(382)},
             services.kit.P(100)) {
    setAccessibilityId("gx.porpage.limitTime");
}

void GXPorLimiltTimeGiftCell::drawIt() {
    PortraitGiftPage::drawIt();
    bottomTipLabel().setFrame({P(22), P(482), P(320), P(22)});
    ruleLabel().setFrame({P(30), P(57), P(320), P(40)});

    countLabel_ = makeView<platform::ui::Label>({P(190), P(28), P(158), P(30)});
    countLabel_->setTextColor(Color::rgb(242, 66, 66));
    countLabel_->setAlignment(platform::ui::TextAlignment::Right);
    countLabel_->setFont("FZCuYuan-M03S", P(12));
    countLabel_->setAccessibilityId("gx.porLimitTime.count");
    contentView().addSubview(countLabel_);
    packs_.table()->setAccessibilityId("gx.porLimitTime.packs");
    contentView().addSubview(packs_.table());

    std::weak_ptr<View> weak = weak_from_this();
    // Each hook locks the page when it is called and does nothing, or returns null, once the page
    // is gone. A strong pointer here would make a cycle, since packs_ is a member of the page.
    const auto page = [weak] { return std::static_pointer_cast<GXPorLimiltTimeGiftCell>(weak.lock()); };
    packs_.setHooks({[page](int type, const nlohmann::json& data) {
                         if (const auto self = page()) self->sendEvent(type, data);
                     },
                     [page]() -> platform::ui::View* {
                         const auto self = page();
                         return self ? portraitDiscountWindowOf(*self) : nullptr;
                     },
                     [page](const std::string& text) {
                         if (const auto self = page()) self->countLabel_->setText(text);
                     }});
}

void GXPorLimiltTimeGiftCell::binDataWithEvent(const std::string& menuId, const MenuTable& data, int) {
    if (menuId != "2") return;
    const auto* model = menuModel<GXTimeLimitGiftModel>(data, menuId);
    // Without a model of the right type the page keeps what it showed before; nothing is cleared.
    if (!model) return;
    bindCommon(model->menu_id, model->day_gift_get, model->rule_1, model->title);
    ruleLabel().setAttributedText(ruleParagraphText(model->rule_2));
    packs_.bind(*model, nosetLabel());
}

void GXPorLimiltTimeGiftCell::describe(nlohmann::json& out) const {
    PortraitGiftPage::describe(out);
    out["packs"] = packs_.packs().size();
}

}  // namespace gx
