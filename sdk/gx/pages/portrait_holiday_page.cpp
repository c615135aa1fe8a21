// The portrait holiday-welfare page.
#include "sdk/gx/pages/portrait_holiday_page.h"

#include "sdk/gx/pages/gift_page_base.h"

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;

// Lays out the holiday activity in a portrait page and fills it from the menu table. drawIt
// creates the pictures and labels first and the grid last, since the grid's view goes inside
// contentBg_; the grid calls back into the page for claims and for the tooltip's host. Binding
// passes the common fields to the gift page base, hands the labels and two of the pictures to the
// grid, and fits the font sizes at the end.
std::shared_ptr<GXPorHolidayWelfareCell> GXPorHolidayWelfareCell::make(const GXPageServices& services) {
    auto page = std::make_shared<GXPorHolidayWelfareCell>(services);
    page->drawIt();
    return page;
}

GXPorHolidayWelfareCell::GXPorHolidayWelfareCell(const GXPageServices& services)
    : PortraitGiftPage(services, std::string(kKind)) {
    setAccessibilityId("gx.porpage.holiday");
}

void GXPorHolidayWelfareCell::drawIt() {
    PortraitGiftPage::drawIt();
    const GXViewKit& kit = services().kit;
    const auto art = [&](double x, double y, double w, double h, const char* name, std::string id) {
        auto view = makeView<platform::ui::ImageView>({P(x), P(y), P(w), P(h)});
        view->setImage(kit.images, std::string("GXFUNSDK.bundle/gifts/") + name);
        // contentBg_ is made here too and is the grid's parent; as in UIKit, a view that takes no
        // touches keeps them from its subviews.
        view->setUserInteractionEnabled(true);
        view->setAccessibilityId(std::move(id));
        contentView().addSubview(view);
        return view;
    };
    const auto label = [&](double x, double y, double w, double h, std::string id) {
        auto view = makeView<platform::ui::Label>({P(x), P(y), P(w), P(h)});
        view->setAlignment(platform::ui::TextAlignment::Left);
        view->setTextColor(Color::hex(0xBF5E1D));
        view->setFont("YouSheBiaoTiHei", P(18));
        view->setAccessibilityId(std::move(id));
        contentView().addSubview(view);
        return view;
    };
    // The pictures stand below the description, so that no line runs across them.
    leftBg_ = art(28, 108, 94, 78, "holiday_leftbg", "gx.porHoliday.left");
    rightBg_ = art(225, 113, 110, 70, "holiday_rightbg", "gx.porHoliday.right");
    themeLabel_ = label(40, 65, 290, 20, "gx.porHoliday.theme");
    subtitleLabel_ = label(60, 85, 269, 20, "gx.porHoliday.subtitle");
    // A description longer than its line ends in an ellipsis, as a one-line label does.
    subtitleLabel_->setLineBreakMode(platform::ui::LineBreakMode::TruncateTail);
    timeLabel_ = makeView<platform::ui::Label>({P(180), P(28), P(158), P(30)});
    timeLabel_->setNumberOfLines(0);
    timeLabel_->setAlignment(platform::ui::TextAlignment::Center);
    timeLabel_->setTextColor(Color::hex(0x7A5B40));
    timeLabel_->setFont("FZLanTingKanHei-R-GBK", P(11));
    timeLabel_->setAccessibilityId("gx.porHoliday.time");
    contentView().addSubview(timeLabel_);
    // Added after the side pictures, so it lies above them where they overlap: it starts at 160,
    // while the left picture ends at 108 + 78 = 186 and the right one at 113 + 70 = 183.
    contentBg_ = art(25, 160, 320, 305, "holiday_bg", "gx.porHoliday.cards");

    // The card area less 5 on each side, scaled as one number: P(320) - P(10) can fall a hair short
    // of two P(155) cards and leave one card to a row.
    grid_.emplace(
        *this, kit, platform::ui::Rect{P(5), 0, P(320 - 10), P(305)}, platform::ui::Size{P(155), P(230)},
        "gx.porHoliday.grid",
        [](platform::ui::View& page, const std::string& activityId, const std::string& tierId) {
            // The cast holds because the grid was built with this page as its owner.
            static_cast<GXPorHolidayWelfareCell&>(page).claim(activityId, tierId, "/getprop/holiday");
        },
        [](platform::ui::View& page) { return static_cast<GXPorHolidayWelfareCell&>(page).tipHost(); });
    // The grid's origin is relative to the card picture. Its height of 305 takes one full card of
    // 230 and leaves 75 units below it.
    contentBg_->addSubview(grid_->view());
}

void GXPorHolidayWelfareCell::binDataWithEvent(const std::string& menuId, const MenuTable& data, int) {
    // Another menu id, or a table without this menu's model, leaves the page as it was last bound.
    if (menuId != "10") return;
    const auto* model = menuModel<GXHolidayGiftModel>(data, menuId);
    if (!model) return;
    bindCommon(model->menu_id, model->day_gift_get, model->rule_1, model->title);
    const bool shown =
        grid_->show(*model, *themeLabel_, *subtitleLabel_, *timeLabel_, {contentBg_.get(), leftBg_.get()});
    // Nothing to show brings up the base's activity-ended notice.
    if (!shown) nosetLabel().setHidden(false);
    platform::FontLibrary& fonts = services().kit.fonts;
    // Fitting depends on the label's text, so it has to follow show, which was given both labels.
    // 18 is the size drawIt set; the lower bound is 11 for the theme and 10 for the subtitle.
    platform::ui::fitFontSize(*themeLabel_, fonts, P(18), P(11));
    platform::ui::fitFontSize(*subtitleLabel_, fonts, P(18), P(10));
}

void GXPorHolidayWelfareCell::describe(nlohmann::json& out) const {
    PortraitGiftPage::describe(out);
    // The grid exists only once drawIt has run, and dereferencing an empty optional is undefined,
    // so an undrawn page reports the base's fields alone.
    if (!grid_) return;
    out["activity"] = grid_->activityId();
    out["tiers"] = grid_->tiers().size();
}

}  // namespace gx
