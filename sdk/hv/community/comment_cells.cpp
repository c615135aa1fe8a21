// The comment face and the three views that show it; the like request and the title-level page.
#include "sdk/hv/community/comment_cells.h"

#include "sdk/hv/community/strategies.h"

#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/core/page_text.h"
#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/sdk_image.h"
#include "sdk/hv/web/sdk_web_page.h"
#include "sdk/hv/ui/card_shadow.h"

#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/navigation_controller.h"

#include <algorithm>
#include <numbers>

namespace hv {

namespace ui = platform::ui;

namespace {

// Shows comment records through one shared face, used by the list row, the detail header and the
// reply row. A view's setModel keeps the shared record and has the face fill its subviews;
// layoutSubviews later places them, and fittingHeight gives the matching height beforehand. A tap
// on like goes through sendLike to likeComment, which updates the record, and then likeEnded
// redraws the face if the like was taken. A tap on the payer badge opens the title-level page on
// the navigation stack of the page set by setMyVC.
constexpr double kLikeRow = 24;
// The corner ribbon's square, and how far its picture's band runs above the square's middle.
constexpr double kRibbonSide = 60;
// Measured before the turn; layout turns this offset together with the picture.
constexpr double kRibbonBandRise = 3;

std::shared_ptr<ui::ImageView> addImage(ui::View& parent, std::string id) {
    auto image = std::make_shared<ui::ImageView>();
    image->setAccessibilityId(std::move(id));
    parent.addSubview(image);
    return image;
}

}  // namespace

// The face keeps references to the context and the parent, so both must outlive it. The views pass
// their own context_ member, which is declared before face_ and so is destroyed after it.
CommentFace::CommentFace(AccountListContext& context, ui::View& parent, bool withLike, std::string prefix)
    : context_(context), parent_(parent) {
    iconView = addImage(parent, prefix + ".avatar");
    iconView->setCornerRadius(20);
    iconView->setClipsToBounds(true);
    nameL = addLabel(parent, {}, 14, colorWithHexString("#333333"), prefix + ".name");
    vipPic = addImage(parent, prefix + ".vip");
    payPic = addImage(parent, prefix + ".payer");
    timeL = addLabel(parent, {}, 11, colorWithHexString("#999999"), prefix + ".time");
    showL = addLabel(parent, {}, kContentFont, colorWithHexString("#3B3B3B"), prefix + ".content");
    showL->setNumberOfLines(0);
    // Without the like, goodBtn and the ribbon members stay null. The other methods test goodBtn
    // alone, so the button and the ribbon must be created together.
    if (!withLike) return;
    goodBtn = std::make_shared<ui::Button>();
    goodBtn->setAccessibilityId(prefix + ".like");
    parent.addSubview(goodBtn);
    goodIcon = addImage(*goodBtn, prefix + ".like.icon");
    // The icon and the count lie on top of the button; with their own interaction off, a touch on
    // them counts as a touch on the button.
    goodIcon->setUserInteractionEnabled(false);
    numberL = addLabel(*goodBtn, {}, 12, colorWithHexString("#999999"), prefix + ".like.count");
    numberL->setUserInteractionEnabled(false);
    // A corner ribbon: picture and text turned by -45 degrees.
    goldView = std::make_shared<ui::View>();
    goldView->setAccessibilityId(prefix + ".ribbon");
    goldView->setClipsToBounds(true);
    goldView->setUserInteractionEnabled(false);
    parent.addSubview(goldView);
    goldPicView = addImage(*goldView, prefix + ".ribbon.picture");
    goldL = addLabel(*goldView, {}, 9, colorWithHexString("#6137E7"), prefix + ".ribbon.text");
    goldL->setAlignment(ui::TextAlignment::Center);
    const auto turn = ui::AffineTransform::rotation(-std::numbers::pi / 4);
    goldPicView->setTransform(turn);
    goldL->setTransform(turn);
}

// Rows are reused, so hidden flags are set both ways here: a record without a badge must hide the
// one left by the record before.
void CommentFace::fill(const HVPingModel& model) {
    ui::AppServices& services = context_.services;
    services.remoteImages().setImageWithURL(*iconView, model.avatar, sdkImageName(services, "hv_noPic.png"));
    nameL->setText(model.full_name);
    timeL->setText(model.createtime);
    showL->setText(model.content);
    const bool vip = !model.vippic.empty();
    vipPic->setHidden(!vip);
    if (vip) services.remoteImages().setImageWithURL(*vipPic, model.vippic, "");
    const bool payer = model.paypic.is_object() && !model.paypic.empty();
    payPic->setHidden(!payer);
    if (payer) {
        // Only the offset is stored here; layout turns it into a place. Alone, the badge stands at
        // 66 - 5 + 5 = 66, the VIP badge's own place. Beside it, the badge stands at 66 - 5 + 60 =
        // 121, which is 5 past the VIP badge's right edge at 116.
        payPicLeft = vip ? 60 : 5;
        services.remoteImages().setImageWithURL(*payPic, shownText(member(model.paypic, "pic")), "");
    }
    if (goodBtn) {
        numberL->setText(std::to_string(model.good));
        // The picture's name comes from the number, never from server text.
        goodIcon->setImage(services.images(),
                           sdkImageName(services, "hv_tab_ping_good" + std::to_string(model.isgood) + ".png"));
        // Only a record not yet liked can be tapped; sendLike checks the same field again.
        goodBtn->setEnabled(model.isgood == 0);
        // Levels below 1 have no ribbon, and its old picture and text may stay as they are since
        // it is hidden.
        goldView->setHidden(model.level < 1);
        if (model.level >= 1) {
            goldPicView->setImage(services.images(),
                                  sdkImageName(services, "hv_tab_ping_gold" + std::to_string(model.level) + ".png"));
            goldL->setText("奖励" + model.goldcoin + "金币");
            goldL->setTextColor(colorWithHexString(model.level == 1 ? "#6137E7" : "#e6a04d"));
        }
    }
    // Badge places and the text height depend on what was just filled in, so the parent must lay
    // out again.
    parent_.setNeedsLayout();
}

// Changes only what a like changes. No new layout is needed, because the button, icon and count
// have fixed sizes.
void CommentFace::showLiked(const HVPingModel& model) {
    if (!goodBtn) return;
    goodBtn->setEnabled(false);
    numberL->setText(std::to_string(model.good));
    goodIcon->setImage(context_.services.images(), sdkImageName(context_.services, "hv_tab_ping_good1.png"));
}

// Must agree with layout, which puts the like button 12 below the text and returns this value. For
// text 32 high with the like, a narrow face needs 84 + 32 + 12 + 24 + 12 = 164, and one at least
// 480 wide starts its text at 62 and needs 142.
double CommentFace::fittingHeight(double width) const {
    // The text has 16 free on both sides. The floor of 1 keeps the measuring width positive before
    // the view has a real size.
    const double text = getHeightWithText(context_.services.fonts(), showL->text(), std::max(1.0, width - 32),
                                          kContentFont);
    return contentTop(width) + text + 12 + (goodBtn ? kLikeRow + 12 : 0);
}

double CommentFace::layout(double width) {
    iconView->setFrame({{16, 16}, {40, 40}});
    nameL->setFrame({{kBadgeX, 14}, {std::max(0.0, width - kBadgeX - 80), 20}});
    vipPic->setFrame({{kBadgeX, 38}, {50, 16}});
    payPic->setFrame({{kBadgeX - 5 + payPicLeft, 38}, {50, 16}});
    if (width >= kWideFace) {
        // After the badges shown, clear of the ribbon's corner.
        double dateX = kBadgeX;
        // Reads the badge frames set just above, so those must come first. With no badge the date
        // starts at 66, with one at 116 + 10 = 126, and with both at 171 + 10 = 181.
        for (const auto& badge : {vipPic, payPic})
            if (!badge->hidden()) dateX = std::max(dateX, badge->frame().maxX() + 10);
        // Leaves the 60-point ribbon corner and 4 more free, also on a face without a ribbon.
        timeL->setFrame({{dateX, 38}, {std::max(0.0, width - dateX - kRibbonSide - 4), 16}});
    } else {
        // On a narrow face the date has its own line under the badges, from 58 to 74, which is why
        // the content starts at 84 there.
        timeL->setFrame({{kBadgeX, 58}, {std::max(0.0, width - kBadgeX - 16), 16}});
    }
    const double text = getHeightWithText(context_.services.fonts(), showL->text(), std::max(1.0, width - 32),
                                          kContentFont);
    const double top = contentTop(width);
    showL->setFrame({{16, top}, {std::max(0.0, width - 32), text}});
    if (goodBtn) {
        goodBtn->setFrame({{width - 96, top + text + 12}, {80, kLikeRow}});
        goodIcon->setFrame({{0, 4}, {16, 16}});
        numberL->setFrame({{22, 2}, {58, 20}});
        goldView->setFrame({{width - kRibbonSide, 0}, {kRibbonSide, kRibbonSide}});
        goldPicView->setFrame({{0, 0}, {kRibbonSide, kRibbonSide}});
        // The text lies along the turned band, as long as the band and centred on it, its type
        // shrunk to stand whole there.
        const ui::Point rise = goldPicView->transform().apply({0, -kRibbonBandRise});
        // The ribbon's middle is (30, 30). A rise of 3 turned by 45 degrees becomes about 2.1
        // along each axis, so the text's centre moves by that much both ways.
        const ui::Point centre{kRibbonSide / 2 + rise.x, kRibbonSide / 2 + rise.y};
        goldL->setFrame({{centre.x - kRibbonSide / 2, centre.y - 7}, {kRibbonSide, 14}});
        ui::fitFontSize(*goldL, context_.services.fonts(), 9, 6);
    }
    return fittingHeight(width);
}

// The callback runs once the request ends, whether the like was taken, refused or failed. A caller
// learns the outcome from the record, which changes only when the reply's "a" is 1. The lambda
// shares ownership of the record, so it survives until the reply even if the list drops it.
void likeComment(AccountListContext& context, const std::shared_ptr<HVPingModel>& model, std::function<void()> liked) {
    Params params;
    params.setField("username", context.vale.userName())
        .setField("appid", context.vale.appID())
        .setValue("comments_id", model->Id);
    context.transport.postForm(
        path::kLikeComment, params,
        [model, liked](const nlohmann::json& reply) {
            if (integerOf(member(reply, "a")) != 1) {
                if (liked) liked();  // reports the end of the request; the record did not change
                return;
            }
            // The record is updated before the callback, because sendLike compares the count
            // inside it.
            model->isgood = 1;
            model->good += 1;
            if (liked) liked();
        },
        [liked](const TransportError&) {
            if (liked) liked();
        });
}

void describeComment(const HVPingModel* model, nlohmann::json& out) {
    if (!model) return;
    out["commentId"] = model->Id;
    out["good"] = model->good;
    out["isgood"] = model->isgood;
}

// Starts at the page itself and climbs through its parents, so a page inside a container finds the
// container's stack. A null page gives null.
ui::NavigationController* stackOf(ui::ViewController* page) {
    for (ui::ViewController* at = page; at; at = at->parent())
        if (auto* nav = at->navigationController()) return nav;
    return nullptr;
}

void openTitleLevelPage(AccountListContext& c, ui::ViewController* from) {
    ui::NavigationController* nav = stackOf(from);
    // A page that is gone or in no stack makes the tap do nothing.
    if (!nav) return;
    auto web = std::make_shared<HVSuWebVC>(WebPageContext{c.services, c.vale, c.boxAppScheme, c.button, c.log});
    web->name = "用户头衔等级说明";
    web->url = c.transport.settings().baseAddress + "Agreement/tx";
    web->isShowSuperVc = true;
    nav->pushViewController(web, true);
}

namespace {

// Control actions and taps made in a constructor reach the view through a plain pointer: the
// subviews that hold them live inside it.
void onPayerBadgeTap(CommentFace& face, std::function<void()> action) {
    face.payPic->setUserInteractionEnabled(true);
    face.payPic->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([action](ui::GestureRecognizer&) { action(); }));
}

// One like request at a time; the face changes only when the server took the like. The view is
// held weakly while the request is out.
template <typename Owner>
void sendLike(Owner& owner, AccountListContext& context, const std::shared_ptr<HVPingModel>& model, bool& liking) {
    if (!model || liking || model->isgood != 0) return;
    liking = true;
    // Copied before the request so the outcome can be read from the count: 4 before and 5 after
    // means taken, 4 and 4 means not taken.
    const std::int64_t before = model->good;
    std::weak_ptr<ui::View> weak = owner.weak_from_this();
    likeComment(context, model, [weak, model, before] {
        auto self = std::static_pointer_cast<Owner>(weak.lock());
        if (!self) return;
        // The row may show another record by the time the reply comes. It is then told false,
        // which clears the flag without drawing one record's count on another's face; the liked
        // record itself stays updated.
        self->likeEnded(model->good != before && self->model() == model);
    });
}

}  // namespace

HVPingCell::HVPingCell(AccountListContext context) : TableViewCell(kReuseId), context_(std::move(context)) {
    setAccessibilityId("hv.comments.row");
    setSelectionStyle(ui::CellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    bgView_ = std::make_shared<ui::View>();
    bgView_->setAccessibilityId("hv.comments.row.card");
    bgView_->setBackgroundColor(ui::Color::white());
    // A tap on the card away from its controls is the row's.
    bgView_->setTouchesPassThrough(true);
    contentView().addSubview(bgView_);
    // Takes the member context_, since the parameter has been moved from and ends with the
    // constructor.
    face_ = std::make_unique<CommentFace>(context_, *bgView_, true, "hv.comments.row");
    face_->goodBtn->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { doGoodBtnClick(); });
    onPayerBadgeTap(*face_, [this] { goToWebVc(); });
}

void HVPingCell::setModel(std::shared_ptr<HVPingModel> model) {
    model_ = std::move(model);
    // A null record leaves the old contents in place; sendLike then refuses likes.
    if (model_) face_->fill(*model_);
    setNeedsLayout();
}

void HVPingCell::doGoodBtnClick() { sendLike(*this, context_, model_, liking_); }

void HVPingCell::likeEnded(bool taken) {
    liking_ = false;
    // The record cannot be null here: sendLike reports true only when the view still shows the
    // record it sent.
    if (taken) face_->showLiked(*model_);
}

// The page is held weakly so that a row does not keep it alive. The locked pointer lasts until the
// call returns, and an expired one passes null, which opens nothing.
void HVPingCell::goToWebVc() { openTitleLevelPage(context_, myVC_.lock().get()); }

void HVPingCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = bounds().size.width;
    bgView_->setFrame({{10, 5}, {std::max(0.0, width - 20), std::max(0.0, bounds().size.height - 10)}});
    // The card's frame must be set first, as the face is laid out in the card's width, not the
    // row's.
    face_->layout(bgView_->bounds().size.width);
    setShadowWithRadius(*bgView_, 10);
}

void HVPingCell::describe(nlohmann::json& out) const {
    TableViewCell::describe(out);
    describeComment(model_.get(), out);
}

// Mirrors the card's margins in layoutSubviews: 10 on both sides, and 5 above and below. A row 375
// wide measures its face at 355 and adds 10 to the height.
double HVPingCell::fittingHeight(double width) const { return face_->fittingHeight(width - 20) + 10; }

HVPingTwoHead::HVPingTwoHead(AccountListContext context) : context_(std::move(context)) {
    setAccessibilityId("hv.comment.head");
    setBackgroundColor(ui::Color::white());
    // The header itself is the face's parent, so there are no card margins and the face gets the
    // full width.
    face_ = std::make_unique<CommentFace>(context_, *this, true, "hv.comment.head");
    face_->goodBtn->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { doGoodBtnClick(); });
    onPayerBadgeTap(*face_, [this] { goToWebVc(); });
}

void HVPingTwoHead::setModel(std::shared_ptr<HVPingModel> model) {
    model_ = std::move(model);
    if (model_) face_->fill(*model_);
    setNeedsLayout();
}

// Shares sendLike with the list row; the template needs only model(), likeEnded and weak_from_this
// from its owner.
void HVPingTwoHead::doGoodBtnClick() { sendLike(*this, context_, model_, liking_); }

void HVPingTwoHead::likeEnded(bool taken) {
    liking_ = false;
    if (taken) face_->showLiked(*model_);
}

void HVPingTwoHead::goToWebVc() { openTitleLevelPage(context_, myVC_.lock().get()); }

void HVPingTwoHead::layoutSubviews() { face_->layout(bounds().size.width); }

void HVPingTwoHead::describe(nlohmann::json& out) const { describeComment(model_.get(), out); }

HVPingTwoCell::HVPingTwoCell(AccountListContext context) : TableViewCell(kReuseId), context_(std::move(context)) {
    setAccessibilityId("hv.replies.row");
    setSelectionStyle(ui::CellSelectionStyle::None);
    // Passing false leaves out the like button and the ribbon, so this class needs neither a
    // liking flag nor likeEnded.
    face_ = std::make_unique<CommentFace>(context_, contentView(), false, "hv.replies.row");
    onPayerBadgeTap(*face_, [this] { goToWebVc(); });
}

void HVPingTwoCell::setModel(std::shared_ptr<HVPingModel> model) {
    model_ = std::move(model);
    if (model_) face_->fill(*model_);
    setNeedsLayout();
}

void HVPingTwoCell::goToWebVc() { openTitleLevelPage(context_, myVC_.lock().get()); }

void HVPingTwoCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    face_->layout(bounds().size.width);
}

// No margins are added, because layoutSubviews gives the face the whole row width.
double HVPingTwoCell::fittingHeight(double width) const { return face_->fittingHeight(width); }

}  // namespace hv
