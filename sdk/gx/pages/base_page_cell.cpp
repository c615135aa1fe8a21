// The base landscape page cell.
#include "sdk/gx/pages/base_page_cell.h"

#include "sdk/gx/pages/gift_page_parts.h"

#include <algorithm>

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;
using platform::ui::Rect;

// Builds the parts shared by landscape gift pages, along with the text styles and notice lines
// that pages use. The constructor creates the parts once, and each later binding records the menu
// id and calls the page class's binDataWithEvent to fill them. Because a cell is bound again for
// other menus, whatever a binding changes must be set again by the next one. Claiming the daily
// gift goes through the lazily made view model, and its outcome comes back as a changed button and
// a refresh event.
platform::ui::AttributedString outlinedTitle(std::string_view text, double fontSize) {
    platform::ui::TextAttributes title;
    title.fontName = "YouSheBiaoTiHei";
    title.fontSize = fontSize;
    title.color = Color::white();
    title.strokeWidth = -2;
    title.strokeColor = Color::rgb(0x79, 0x5E, 0x18);
    return platform::ui::AttributedString(text, title);
}

platform::ui::AttributedString plainTitle(std::string_view text, double fontSize, const Color& color) {
    platform::ui::TextAttributes title;
    title.fontName = "YouSheBiaoTiHei";
    title.fontSize = fontSize;
    title.color = color;
    return platform::ui::AttributedString(text, title);
}

namespace {
// The unit is the size in points of one design unit, which lets one helper serve both
// orientations. At a unit of 0.5 the icon is 23 points square and starts 10 points below the
// baseline.
platform::ui::AttributedString noticeWithIcon(const GXViewKit& kit, std::string_view text, double unit) {
    static constexpr const char* kIcon = "GXFUNSDK.bundle/gifts/voucher_reco_icon";
    platform::ui::AttributedString notice;
    notice.append(
        platform::ui::AttributedString::attachment({kIcon, kit.images.image(kIcon), Rect{0, -20 * unit, 46 * unit, 46 * unit}}));
    notice.append(text);
    return notice;
}
}  // namespace

platform::ui::AttributedString iconNotice(const GXViewKit& kit, std::string_view text) {
    return noticeWithIcon(kit, text, kit.L(1));
}

platform::ui::AttributedString porIconNotice(const GXViewKit& kit, std::string_view text) {
    return noticeWithIcon(kit, text, kit.P(1));
}

// The upper bound is 365 days of 86,400 seconds. An input of -5 gives 0, and 40,000,000 gives
// 31,536,000.
std::int64_t clampServerSeconds(std::int64_t seconds) { return std::clamp<std::int64_t>(seconds, 0, 31'536'000); }

GXRightViewCell::GXRightViewCell(const GXPageServices& services, std::string reuseIdentifier)
    : TableViewCell(std::move(reuseIdentifier)), services_(services) {
    setSelectionStyle(platform::ui::CellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    contentView().setBackgroundColor(Color::clear());
    // Needs services_ to be set already. It runs before a page class's constructor body, so that
    // class can place its own views relative to these parts, and views it adds to the content lie
    // above them.
    drawIt();
}

void GXRightViewCell::drawIt() {
    const auto& kit = services_.kit;
    // Turns design coordinates into points by scaling position and size alike.
    const auto design = [this](double x, double y, double w, double h) { return Rect{L(x), L(y), L(w), L(h)}; };
    auto& content = contentView();

    // The frame is that of the untaken gift. No image is set here; setDayGiftTaken supplies it, so
    // a page that shows the button has to call that when it binds.
    dayGiftImage_ = makeView<platform::ui::Button>(design(483, 307, 62, 60));
    dayGiftImage_->setAccessibilityId("gx.page.dayGift");
    // The cell owns the button, so the cell outlives its action.
    dayGiftImage_->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { dayGiftImageClick(); });
    content.addSubview(dayGiftImage_);

    topTipLabel_ = makeView<platform::ui::Label>(design(12, 22, 533, 22));
    topTipLabel_->setFont("FZCuYuan-M03S", L(12));
    topTipLabel_->setTextColor(Color::rgb(101, 80, 46));
    topTipLabel_->setAlignment(platform::ui::TextAlignment::Left);
    topTipLabel_->setAccessibilityId("gx.page.topTip");
    content.addSubview(topTipLabel_);

    titleLeftLine_ = makeView<platform::ui::ImageView>(design(20, 70, 2, 16));
    titleLeftLine_->setImage(kit.images, "GXFUNSDK.bundle/gifts/title_left_line");
    titleLeftLine_->setAccessibilityId("gx.page.titleLeftLine");
    content.addSubview(titleLeftLine_);

    // The cell has no width before the table sizes it, so the title spans the page's design width.
    titleLabel_ = makeView<platform::ui::Label>(Rect{L(28), L(63), L(545) - L(28), L(25)});
    titleLabel_->setFont("YouSheBiaoTiHei", L(20));
    titleLabel_->setTextColor(Color::rgb(85, 53, 61));
    titleLabel_->setAlignment(platform::ui::TextAlignment::Left);
    titleLabel_->setAccessibilityId("gx.page.title");
    // Works with the width cap in placeTitle, which can make the label narrower than its text.
    titleLabel_->setLineBreakMode(platform::ui::LineBreakMode::TruncateTail);
    content.addSubview(titleLabel_);

    titleBottomLine_ = makeView<platform::ui::ImageView>(design(28, 90, 125, 1));
    titleBottomLine_->setImage(kit.images, "GXFUNSDK.bundle/gifts/title_bottom_line");
    titleBottomLine_->setAccessibilityId("gx.page.titleBottomLine");
    content.addSubview(titleBottomLine_);

    // The rule text is placed from the title's initial frame: in design units the title ends at
    // 88, so the rule starts at (28, 90) and is 545 - 28 - 65 = 452 wide. placeTitle later moves
    // the title but leaves this label where it is.
    const Rect title = titleLabel_->frame();
    ruleLabel_ = makeView<platform::ui::Label>(
        Rect{title.minX(), title.maxY() + L(2), L(545) - title.minX() - L(65), L(40)});
    ruleLabel_->setFont("FZLanTingKanHei-R-GBK", L(12));
    ruleLabel_->setNumberOfLines(0);
    ruleLabel_->setTextColor(Color::rgb(101, 80, 46));
    ruleLabel_->setAlignment(platform::ui::TextAlignment::Left);
    ruleLabel_->setAccessibilityId("gx.page.rule");
    content.addSubview(ruleLabel_);

    nosetLabel_ = makeView<platform::ui::Label>(design(150, 180, 480, 46));
    nosetLabel_->setFont("FZLanTingKanHei-R-GBK", L(12));
    nosetLabel_->setTextColor(Color::rgb(136, 98, 69));
    nosetLabel_->setAlignment(platform::ui::TextAlignment::Left);
    // The notice text is fixed here, so a page only has to switch the label's visibility.
    nosetLabel_->setAttributedText(iconNotice(kit, kEndedNotice));
    nosetLabel_->setHidden(true);
    nosetLabel_->setAccessibilityId("gx.page.ended");
    content.addSubview(nosetLabel_);
}

void GXRightViewCell::binDataWithEvent(const std::string&, const MenuTable&, int) {}

void GXRightViewCell::bindPage(const std::string& menuId, const MenuTable& data, int subViewIndex) {
    // Recorded before the page fills itself, so boundMenu() already gives the new id inside
    // binDataWithEvent.
    boundMenu_ = menuId;
    binDataWithEvent(menuId, data, subViewIndex);
}

GXJHPropsGiftsViewModel& GXRightViewCell::viewModel() {
    // viewModel_ stays null until a page first asks for it, so code in this class should go
    // through viewModel() and not the field.
    if (!viewModel_) viewModel_ = std::make_unique<GXJHPropsGiftsViewModel>(services_.client);
    return *viewModel_;
}

platform::ui::Size GXRightViewCell::measureLine(const platform::ui::Label& label, std::string_view text) const {
    // Wide enough that the text is measured on one line, giving its natural width.
    constexpr double kUnboundedWidth = 100000;
    return services_.kit.measure(label, text, kUnboundedWidth);
}

platform::ui::Size GXRightViewCell::placeTitle(const std::string& text, std::optional<double> room) {
    auto size = measureLine(*titleLabel_, text);
    // `room` is in points already and is not scaled again. At a scale of 1 with no `room`, a
    // 600-point title is cut to 485 and a 200-point title keeps 200. The returned size carries the
    // capped width.
    size.width = std::min(size.width, room.value_or(L(545) - L(60)));
    titleLabel_->setFrame({L(30), L(62), size.width, size.height});
    titleLabel_->setText(text);
    return size;
}

void GXRightViewCell::sendEvent(int type, const nlohmann::json& data) const {
    if (eventHandler_) eventHandler_(type, data);
}

// Both branches set the image, the touch state and the frame, since a cell that showed a taken
// gift may next be bound to a menu whose gift is still open.
void GXRightViewCell::setDayGiftTaken(bool taken) {
    auto& button = *dayGiftImage_;
    if (taken) {
        button.setBackgroundImage(services_.kit.images, "GXFUNSDK.bundle/mall/img_float_giftgeted");
        button.setUserInteractionEnabled(false);
        button.setFrame({L(478), L(305), L(68), L(55)});
        // The button was the first view added to the content, so parts added later would otherwise
        // cover it.
        if (button.superview()) button.superview()->bringSubviewToFront(button);
    } else {
        button.setUserInteractionEnabled(true);
        button.setBackgroundImage(services_.kit.images, "GXFUNSDK.bundle/gifts/img_float_gift");
        button.setFrame({L(483), L(307), L(62), L(60)});
    }
}

// The weak reference keeps a pending request from holding the cell alive. The callbacks receive
// the page as an argument instead of capturing `this`, and setDayGiftTaken is virtual, so a page's
// own look applies.
void GXRightViewCell::claimDayGift(const std::string& menuId) {
    claimDailyGift(
        viewModel(), services_.kit, menuId, userInfo_, weak_from_this(),
        [](View& page) { static_cast<GXRightViewCell&>(page).setDayGiftTaken(true); },
        [menuId](View& page) { static_cast<GXRightViewCell&>(page).sendEvent(GXSubviewEventRefresh, menuId); });
}

void GXRightViewCell::describe(nlohmann::json& out) const {
    TableViewCell::describe(out);
    // Tells apart pages of the same class in a tree dump.
    out["menu"] = boundMenu_;
}

}  // namespace gx
