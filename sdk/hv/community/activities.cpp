// The activities page and its rows.
#include "sdk/hv/community/activities.h"

#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/card_shadow.h"

#include "platform/ui/scroll_view.h"

namespace hv {

namespace ui = platform::ui;

// Draws an activity as a white card with a picture on top, a coloured tag beside the title, and
// the date below, and sets up the page that lists such cards. The constructor builds the subviews
// with frames for a 375-point row; layoutSubviews then replaces them from the real width. The page
// supplies a factory for the cells, and setDic fills a cell from one JSON record, which is kept
// for describe.
HVActivityCell::HVActivityCell(ui::AppServices& services) : PostCell(kReuseId), services_(services) {
    setAccessibilityId("hv.activity.row");
    setBackgroundColor(ui::Color::clear());
    ui::View& content = contentView();
    // A tap on the card selects the row.
    bgView_ = ui::makeView<ui::PassThroughView>(ui::Rect{{15, 8}, {345, 196}});
    bgView_->setAccessibilityId("hv.activity.row.card");
    bgView_->setBackgroundColor(ui::Color::white());
    content.addSubview(bgView_);
    picView_ = ui::makeView<ui::ImageView>(ui::Rect{{0, 0}, {345, 124}});
    picView_->setAccessibilityId("hv.activity.row.picture");
    // Art of another shape keeps its own, cut at the box's edges.
    picView_->setContentMode(ui::ContentMode::AspectFill);
    picView_->setClipsToBounds(true);
    bgView_->addSubview(picView_);
    tagL_ = addLabel(*bgView_, {{12, 136}, {44, 20}}, 12, ui::Color::white(), "hv.activity.row.tag");
    tagL_->setAlignment(ui::TextAlignment::Center);
    tagL_->setCornerRadius(4);
    tagL_->setClipsToBounds(true);
    nameL_ = addLabel(*bgView_, {{64, 136}, {269, 20}}, 15, colorWithHexString("#333333"), "hv.activity.row.title");
    timeL_ = addLabel(*bgView_, {{12, 166}, {321, 18}}, 12, colorWithHexString("#999999"), "hv.activity.row.time");
}

void HVActivityCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const PostCardLayout card = cardLayout(bounds().size.width);
    // The card stands 15 in from both sides, hence 30: a row 375 wide gives a card 345 wide.
    const double width = std::max(0.0, bounds().size.width - 30);
    bgView_->setFrame({{15, 8}, {width, card.height}});
    picView_->setFrame(card.picture);
    const ui::Rect& words = card.words;
    tagL_->setFrame({{words.minX() + 12, words.minY() + 12}, {44, 20}});
    // The title starts at 64, after the 44-wide tag and its gaps, and stops 12 before the edge:
    // 345 - 76 = 269. The clamp keeps a very narrow row from giving a negative width.
    nameL_->setFrame({{words.minX() + 64, words.minY() + 12}, {std::max(0.0, words.size.width - 76), 20}});
    timeL_->setFrame({{words.minX() + 12, words.minY() + 42}, {std::max(0.0, words.size.width - 24), 18}});
    setShadowWithRadius(*bgView_, 10);
}

void HVActivityCell::describe(nlohmann::json& out) const {
    TableViewCell::describe(out);
    out["openurl"] = shownText(member(dic_, "openurl"));
}

// Every label, the tag colour and the picture are set on each call, so a reused row keeps none of
// these from its earlier record.
void HVActivityCell::setDic(const nlohmann::json& dic) {
    dic_ = dic;
    tagL_->setText(shownText(member(dic_, "flag")));
    tagL_->setBackgroundColor(colorWithHexString(shownText(member(dic_, "flag_color"))));
    nameL_->setText(shownText(member(dic_, "post_title")));
    timeL_->setText("发布时间：" + textOf(member(dic_, "post_date")));
    services_.remoteImages().setImageWithURL(*picView_, shownText(member(dic_, "pic1")), "");
}

// The reuse id given here is the one the cell's constructor passes to its base, so the two must
// stay the same.
HVActivityVC::HVActivityVC(AccountListContext context)
    : PostListPage(std::move(context),
                   {path::kActivities, "hv.activity", kEmptyText, HVActivityCell::kReuseId,
                    [](ui::AppServices& services) { return std::make_shared<HVActivityCell>(services); },
                    ui::TableView::kAutomaticDimension, true}) {}

}  // namespace hv
