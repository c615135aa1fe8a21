// The holiday-welfare page.
#include "sdk/gx/pages/holiday_page.h"

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;

// Builds the landscape holiday page and fills it from the bound menu table. The constructor lays
// the views out once, deriving the banner, picture and text frames from one another, and then
// places a HolidayGrid inside the card picture. A bind for menu "10" hands the shared fields to
// bindCommon, writes the banner and lets the grid fill the three labels and its cards; the grid's
// answer decides whether the page turns on nosetLabel. Claims come back through a callback that
// receives the page.
platform::ui::AttributedString holidayBannerText(platform::ui::ImageLibrary& images, std::string_view title) {
    platform::ui::TextAttributes a;
    a.fontName = "YouSheBiaoTiHei";
    // This size and the shadow and stroke values below are plain numbers not passed through L,
    // unlike the frame of the label that shows the text.
    a.fontSize = 20;
    a.patternImageName = "GXFUNSDK.bundle/gifts/fontchange";
    // Dereferences the name set just above, so that assignment has to stay first.
    a.patternImage = images.image(*a.patternImageName);
    a.shadow = platform::ui::TextShadow{{0, 2}, 2, Color::hex(0x936833)};
    a.strokeWidth = -2;
    a.strokeColor = Color::hex(0xBF5E1D);
    return platform::ui::AttributedString(title, a);
}

GXHolidayWelfareCell::GXHolidayWelfareCell(const GXPageServices& services) : GiftPageBase(services, kKind) {
    const GXViewKit& kit = services.kit;
    titleLeftLine().setHidden(true);
    titleBottomLine().setHidden(true);
    const auto art = [&](const platform::ui::Rect& frame, const char* name, std::string id) {
        auto view = makeView<platform::ui::ImageView>(frame);
        view->setImage(kit.images, std::string("GXFUNSDK.bundle/gifts/") + name);
        view->setUserInteractionEnabled(true);
        view->setAccessibilityId(std::move(id));
        contentView().addSubview(view);
        return view;
    };
    // The banner stands below the page's top tip, the pictures below the banner; the theme,
    // description and period keep to the room between the pictures.
    const double bannerTop = topTipLabel().frame().maxY() + L(2);
    topBg_ = art({L(10), bannerTop, L(479), L(30)}, "holiday_topbg", "gx.holiday.top");
    const double picturesTop = topBg_->frame().maxY() + L(2);
    leftBg_ = art({L(12), picturesTop, L(102), L(88)}, "holiday_leftbg", "gx.holiday.left");
    rightBg_ = art({L(346), picturesTop, L(128), L(80)}, "holiday_rightbg", "gx.holiday.right");
    // A child of the banner picture, so its frame starts at 0,0 and takes the picture's width.
    holidayLabel_ = makeView<platform::ui::Label>({0, 0, topBg_->frame().size.width, L(30)});
    holidayLabel_->setAlignment(platform::ui::TextAlignment::Center);
    holidayLabel_->setAccessibilityId("gx.holiday.banner");
    topBg_->addSubview(holidayLabel_);
    const auto label = [&](const platform::ui::Rect& frame, std::string id) {
        auto view = makeView<platform::ui::Label>(frame);
        view->setAlignment(platform::ui::TextAlignment::Left);
        view->setTextColor(Color::hex(0xBF5E1D));
        view->setFont("YouSheBiaoTiHei", L(20));
        view->setAccessibilityId(std::move(id));
        contentView().addSubview(view);
        return view;
    };
    // In design units the left picture ends at 12 + 102 = 114, so the column starts at 118; with
    // the right picture at 346 it is 346 - 4 - 118 = 224 wide.
    const double columnX = leftBg_->frame().maxX() + L(4);
    const double columnWidth = rightBg_->frame().minX() - L(4) - columnX;
    themeLabel_ = label({columnX, picturesTop, columnWidth, L(20)}, "gx.holiday.theme");
    subtitleLabel_ = label({columnX, themeLabel_->frame().maxY() + L(2), columnWidth, L(18)}, "gx.holiday.subtitle");
    subtitleLabel_->setLineBreakMode(platform::ui::LineBreakMode::TruncateTail);
    timeLabel_ = makeView<platform::ui::Label>({columnX, subtitleLabel_->frame().maxY() + L(2), columnWidth, L(20)});
    timeLabel_->setAlignment(platform::ui::TextAlignment::Center);
    timeLabel_->setTextColor(Color::hex(0x7A5B40));
    timeLabel_->setFont("FZLanTingKanHei-R-GBK", L(12));
    timeLabel_->setAccessibilityId("gx.holiday.time");
    contentView().addSubview(timeLabel_);
    // The card picture has a fixed top of 140, so a change in the top tip's height moves the
    // banner and pictures but not the cards.
    contentBg_ = art({L(15), L(140), L(474), L(227)}, "holiday_bg", "gx.holiday.cards");

    // Built last because it needs the card picture's size; the other methods dereference grid_
    // without a check and rely on this.
    grid_.emplace(
        *this, kit, platform::ui::Rect{0, 0, contentBg_->frame().size.width, contentBg_->frame().size.height},
        platform::ui::Size{L(155), L(230)}, "gx.holiday.grid",
        [](platform::ui::View& page, const std::string& activityId, const std::string& tierId) {
            // The cast holds because the page given to the grid above is this object.
            static_cast<GXHolidayWelfareCell&>(page).claim(activityId, tierId, "/getprop/holiday");
        },
        [](platform::ui::View& page) { return &page; });
    contentBg_->addSubview(grid_->view());
}

// A different menu id or a null model returns before any view is touched, so the earlier content
// stays.
void GXHolidayWelfareCell::binDataWithEvent(const std::string& menuId, const MenuTable& data, int) {
    if (menuId != "10") return;
    const auto* model = menuModel<GXHolidayGiftModel>(data, menuId);
    if (!model) return;
    bindCommon(model->menu_id, model->day_gift_get, model->rule_1, std::string());
    // The banner carries the title, so the base page's own title label is blanked.
    titleLabel().setText("");
    holidayLabel_->setAttributedText(holidayBannerText(services().kit.images, model->title));
    const bool shown = grid_->show(*model, *themeLabel_, *subtitleLabel_, *timeLabel_,
                                   {contentBg_.get(), leftBg_.get(), topBg_.get()});
    if (!shown) nosetLabel().setHidden(false);
    platform::FontLibrary& fonts = services().kit.fonts;
    // Fitting comes after show, which writes the texts being measured.
    platform::ui::fitFontSize(*themeLabel_, fonts, L(20), L(12));
    platform::ui::fitFontSize(*subtitleLabel_, fonts, L(20), L(10));
    platform::ui::fitFontSize(*timeLabel_, fonts, L(12), L(9));
}

void GXHolidayWelfareCell::describe(nlohmann::json& out) const {
    GiftPageBase::describe(out);
    out["activity"] = grid_->activityId();
    out["tiers"] = grid_->tiers().size();
}

}  // namespace gx
