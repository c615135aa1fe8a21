// The portrait limited-buy page.
#include "sdk/gx/pages/portrait_limit_buy_page.h"

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;
using platform::ui::Rect;

namespace {

// Builds and binds the page that lists limited-buy packs, on top of the labels and daily gift of
// its base class. `make` constructs the page and then runs drawIt, which has to happen before a
// bind, since binding and describe use the views and the pack table created there. A bind copies
// the menu's model into model_, fills the labels and hands the model to packs_; model_ stays
// behind so that a later tap on the daily gift knows its menu. Events from the pack rows come back
// through the table's callback to sendEvent.
constexpr double kRowHeight = 96;

}  // namespace

std::shared_ptr<GXPorJHLimitBuyCell> GXPorJHLimitBuyCell::make(const GXPageServices& services) {
    auto page = std::make_shared<GXPorJHLimitBuyCell>(services);
    page->drawIt();
    return page;
}

GXPorJHLimitBuyCell::GXPorJHLimitBuyCell(const GXPageServices& services)
    : GXPorContentGiftCell(services, std::string(kKind)) {}

void GXPorJHLimitBuyCell::drawIt() {
    GXPorContentGiftCell::drawIt();
    const auto& kit = services().kit;
    auto& content = contentView();
    // The base drawIt has already created these two labels; here they get this page's places, so
    // the base call has to come first.
    bottomTipLabel().setFrame({P(22), P(482), P(320), P(22)});
    ruleLabel().setFrame({P(30), P(57), P(320), P(40)});

    packs_ = std::make_unique<LimitBuyPackTable>(
        kit, std::string(GXPorLimitBuyChildCell::kKind),
        [this] { return std::make_shared<GXPorLimitBuyChildCell>(services()); }, P(kRowHeight), "gx.porlimitbuy",
        *this, [this](int type, const nlohmann::json& data) { sendEvent(type, data); });
    packs_->tableView()->setFrame({P(25), P(95), P(335), P(360)});
    content.addSubview(packs_->tableView());

    bottomTipBg_ = makeView<platform::ui::ImageView>(Rect{P(75), P(460), P(217), P(8)});
    bottomTipBg_->setImage(kit.images, "GXFUNSDK.bundle/portrait/limitbuy_bottombg");
    bottomTipBg_->setUserInteractionEnabled(true);
    bottomTipBg_->setAccessibilityId("gx.porlimitbuy.bottom");
    content.addSubview(bottomTipBg_);

    nolistLabel_ = makeView<platform::ui::Label>(Rect{P(80), P(220), P(260), P(46)});
    nolistLabel_->setAlignment(platform::ui::TextAlignment::Left);
    nolistLabel_->setFont("FZLanTingKanHei-R-GBK", P(12));
    nolistLabel_->setTextColor(Color::rgb(0x88, 0x62, 0x45));
    nolistLabel_->setAttributedText(porIconNotice(kit, GXJHLimitBuyCell::kLevelGate));
    nolistLabel_->setAccessibilityId("gx.porlimitbuy.levelGate");
    content.addSubview(nolistLabel_);
}

void GXPorJHLimitBuyCell::binDataWithEvent(const std::string& menuId, const MenuTable& data, int) {
    if (menuId != kLimitBuyMenu) return;
    beginBinding();
    const auto found = data.find(menuId);
    // A menu absent from the table and an entry holding another model type both give null. An
    // empty model is then bound, so the packs of an earlier bind don't stay in model_.
    const auto* model = found == data.end() ? nullptr : std::get_if<GXJHPropsModel>(&found->second);
    model_ = model ? *model : GXJHPropsModel{};

    queueDayGiftLook(model_.day_gift_get != 0);
    setBottomTip(model_.rule_1);
    titleLabel().setText(model_.title);
    ruleLabel().setAttributedText(ruleParagraphText(model_.rule_2));

    // The result of the table's bind decides the level notice: true hides it, false shows it.
    nolistLabel_->setHidden(packs_->bind(model_));
}

void GXPorJHLimitBuyCell::dayGiftImageClick() { claimDayGift(model_.menu_id); }

void GXPorJHLimitBuyCell::describe(nlohmann::json& out) const {
    GXPorContentGiftCell::describe(out);
    out["packs"] = packs_->listArray().size();
}

void addPortraitLimitBuyPages(PortraitPageTable& pages) {
    pages.add(7, GXPorJHLimitBuyCell::kKind,
              [](const GXPageServices& services) { return GXPorJHLimitBuyCell::make(services); });
}

}  // namespace gx
