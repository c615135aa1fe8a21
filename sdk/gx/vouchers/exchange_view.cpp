// The voucher exchange dialog.
#include "sdk/gx/vouchers/exchange_view.h"

#include <nlohmann/json.hpp>

#include "sdk/gx/core/captcha_image.h"
#include "sdk/gx/core/data_format.h"

namespace gx {

using platform::ui::Color;
using platform::ui::ControlEvent;
using platform::ui::makeView;

namespace {

// Runs the exchange of one voucher game in a dialog. postData must come before show, which places
// the dialog and requests a captcha. The typed code and role name, with the captcha's uuid_, then
// fetch the roles into listArray_, which a drop-down on the key window offers. pickRole keeps the
// choice in rolemodel_ and sureBtnClick sends the exchange, runs closeBlock and closes the dialog.
// Replies hold the dialog weakly, so closing it early makes them skip their work on it.
const Color kFieldColour = Color::rgb(250, 235, 211);
const Color kBrown = Color::rgb(143, 62, 13);

}  // namespace

GXJHExchangeView::GXJHExchangeView(const GXPageKit& kit) : GXVoucherPopup(kit.view, "gx.exchange"), page_(kit) {
    // Frames here are in the dialog's own units, scaled by S; the whole dialog is 320 by 286, the
    // size that show uses.
    backBg_ = popupArt(kit_, "GXFUNSDK.bundle/gifts/voucher_exe_frame", {S(0), S(26), S(320), S(260)},
                       "gx.exchange.background");
    closeBtn_ = makeCloseButton({S(280), S(20), S(36), S(36)});
    // The close button takes the drop-down away too.
    closeBtn_->removeAllTargets();
    closeBtn_->addTarget(ControlEvent::TouchUpInside, [this](auto&) { dissmissDialog(); });

    icon_ = makeView<platform::ui::ImageView>({S(50), S(65), S(36), S(36)});
    icon_->setImage(kit_.images, kVoucherIconPlaceholder);
    icon_->setAccessibilityId("gx.exchange.icon");

    nameLabel_ = makeView<platform::ui::Label>({S(90), S(65), S(220), S(36)});
    nameLabel_->setNumberOfLines(0);
    nameLabel_->setAlignment(platform::ui::TextAlignment::Left);
    nameLabel_->setTextColor(Color::rgb(127, 95, 69));
    nameLabel_->setFont("FZLanTingHeiS-H-GB", S(12));
    nameLabel_->setAccessibilityId("gx.exchange.name");

    // The lambda captures by reference and is only called inside this constructor, so nothing it
    // refers to can go out of scope first.
    const auto field = [&](const platform::ui::Rect& frame, std::string_view placeholder, std::string id) {
        auto f = page_.keyboard ? std::make_shared<platform::ui::TextField>(*page_.keyboard)
                                : std::make_shared<platform::ui::TextField>();
        f->setFrame(frame);
        f->keyboardKind = platform::ui::KeyboardKind::Default;
        f->setBackgroundColor(kFieldColour);
        platform::ui::TextAttributes look;
        look.fontName = "FZLanTingKanHei-R-GBK";
        look.fontSize = S(12);
        look.color = Color::rgb(122, 91, 64);
        f->setAttributedPlaceholder(platform::ui::AttributedString(placeholder, look));
        f->setLeftPadding(8);
        f->setAccessibilityId(std::move(id));
        return f;
    };
    roleNameField_ = field({S(30), S(115), S(260), S(36)}, "请输入角色名称", "gx.exchange.rolename");
    codeField_ = field({S(30), S(160), S(165), S(36)}, "请输入验证码", "gx.exchange.code");

    codeBtn_ = makeView<platform::ui::Button>({S(205), S(160), S(80), S(36)});
    codeBtn_->setAccessibilityId("gx.exchange.captcha");
    codeBtn_->addTarget(ControlEvent::TouchUpInside, [this](auto&) { codeBtnClick(); });

    chooseRoleBtn_ = makeView<platform::ui::Button>({S(30), S(205), S(260), S(36)});
    chooseRoleBtn_->setBackgroundColor(kFieldColour);
    chooseRoleBtn_->setAttributedTitle(roleTitle("请选择角色名称"));
    chooseRoleBtn_->setContentHorizontalAlignment(platform::ui::ContentHorizontalAlignment::Left);
    chooseRoleBtn_->setTitleEdgeInsets({0, S(10), 0, 0});
    chooseRoleBtn_->setAccessibilityId("gx.exchange.chooserole");
    chooseRoleBtn_->addTarget(ControlEvent::TouchUpInside, [this](auto&) { chooseRoleBtnClick(); });

    sureBtn_ = makeView<platform::ui::Button>({S(122), S(255), S(75), S(26)});
    sureBtn_->setBackgroundImage(kit_.images, "GXFUNSDK.bundle/gifts/pop_litime_btn");
    platform::ui::TextAttributes sure;
    sure.fontName = "FZLanTingKanHei-R-GBK";
    sure.fontSize = S(12);
    sure.color = kBrown;
    sureBtn_->setAttributedTitle(platform::ui::AttributedString("确 定", sure));
    sureBtn_->setAccessibilityId("gx.exchange.sure");
    sureBtn_->addTarget(ControlEvent::TouchUpInside, [this](auto&) { sureBtnClick(); });

    for (const auto& view : std::initializer_list<std::shared_ptr<View>>{
             backBg_, closeBtn_, icon_, nameLabel_, roleNameField_, codeField_, codeBtn_, chooseRoleBtn_, sureBtn_})
        addSubview(view);

    // The drop-down is left out of the list of subviews above on purpose of placement:
    // setSubMenuView puts it on the key window, where it can reach below the dialog's frame. It
    // has no size and stays hidden until then.
    bgImage_ = makeView<platform::ui::ImageView>({});
    bgImage_->setUserInteractionEnabled(true);
    bgImage_->setHidden(true);
    bgImage_->setAccessibilityId("gx.exchange.dropdown");
    subMenuView_ = makeView<GXJHMenuSubView>({}, kit_);
    subMenuView_->setUserInteractionEnabled(true);
    // Rows of 30 units in the dialog's own scale.
    subMenuView_->setRowHeight(S(30));
    subMenuView_->setEstimatedRowHeight(S(30));
    subMenuView_->setAccessibilityId("gx.exchange.roles");
    // The dialog owns the drop-down.
    subMenuView_->setSelectBlock([this](int row) { pickRole(row); });
}

GXJHExchangeView::~GXJHExchangeView() {
    // The drop-down is on the key window, not in the dialog.
    if (bgImage_) bgImage_->removeFromSuperview();
}

platform::ui::AttributedString GXJHExchangeView::roleTitle(std::string_view text) const {
    platform::ui::TextAttributes look;
    look.fontName = "FZLanTingKanHei-R-GBK";
    look.fontSize = S(12);
    look.color = kBrown;
    return platform::ui::AttributedString(text, look);
}

// The view model is made on first use and then kept, so all of this dialog's requests go through
// one instance.
GXJHPropsGiftsViewModel& GXJHExchangeView::viewModel() {
    if (!viewModel_) viewModel_ = std::make_unique<GXJHPropsGiftsViewModel>(page_.client);
    return *viewModel_;
}

// The game and the role are copied, so the requests don't depend on the list or the page they came
// from.
void GXJHExchangeView::postData(const GXJHVoucherListModel& model, const SuperRoleModel& userInfo) {
    model_ = model;
    userInfo_ = userInfo;
    loadVoucherIcon(kit_, *icon_, model.gameBigico);
    nameLabel_->setText(model.gameName);
}

void GXJHExchangeView::show() {
    // When the dialog can't be shown, nothing is placed and no captcha is requested.
    if (!showOnKeyWindow({S(320), S(286)}, Color::clear())) return;
    const platform::ui::Rect bounds = kit_.windows.keyWindow()->bounds();
    // Half the dialog's 320 units is taken from the window's middle, which centres it: if S leaves
    // values unchanged, a window 800 wide gives x = 400 - 160 = 240. The portrait top of 100 is in
    // points and isn't scaled.
    setFrame({bounds.size.width / 2 - S(160), landscape() ? 0.0 : 100.0, S(320), S(286)});
    setVerifiCode();
}

void GXJHExchangeView::dissmissDialog() {
    dissmiss();
    // The drop-down isn't a child of the dialog, so closing the dialog doesn't remove it. The
    // posted block holds it weakly: if the dialog has been destroyed by then, its destructor has
    // already taken the drop-down away.
    std::weak_ptr<platform::ui::View> drop = bgImage_;
    kit_.loop.post([drop] {
        if (const auto view = drop.lock()) view->removeFromSuperview();
    });
}

void GXJHExchangeView::setVerifiCode() {
    std::weak_ptr<View> weak = weak_from_this();
    viewModel().getVerifiCodeBase64(
        [weak](const nlohmann::json& data) {
            const auto self = weak.lock();
            if (!self) return;
            // The weak pointer was made from this same dialog, so the static cast is exact.
            auto& dialog = static_cast<GXJHExchangeView&>(*self);
            // The uuid and the picture come from one reply and belong together: the code typed for
            // this picture is sent back with this uuid. A missing key gives an empty string.
            dialog.uuid_ = data.value("uuid", "");
            dialog.captcha_ = captchaImage(data.value("imgBase64", ""));
            dialog.codeBtn_->setBackgroundImage(dialog.captcha_);
        },
        {});
}

void GXJHExchangeView::chooseRoleBtnClick() {
    const std::string code = codeField_->text();
    const std::string name = roleNameField_->text();
    // Both fields are needed for the role request, and one blank field is enough to stop it.
    if (isBlankString(code) || isBlankString(name)) {
        page_.client.show(kBadInput);
        return;
    }
    // The list under an open drop-down is about to go: the drop-down goes first.
    hideSubMenu();
    // The old roles go from both the list and the drop-down before the request, so a row of the
    // former search can't be picked while the reply is awaited.
    listArray_.clear();
    subMenuView_->setRoleInfoList({}, 1);
    std::weak_ptr<View> weak = weak_from_this();
    platform::RunLoop* loop = &kit_.loop;
    viewModel().getsuperRoleList(
        trim(code), uuid_, userInfo_.platform_id, model_.ID, trim(name),
        [weak, loop](const std::vector<GXJHVoucherRoleModel>& roles) {
            // Posts may answer off the main thread.
            loop->post([weak, roles] {
                const auto self = weak.lock();
                if (!self) return;
                auto& dialog = static_cast<GXJHExchangeView&>(*self);
                // The list is replaced before the drop-down is laid out, since setSubMenuView
                // takes its height and rows from listArray_.
                dialog.listArray_ = roles;
                dialog.setSubMenuView();
            });
        },
        {});
}

void GXJHExchangeView::setSubMenuView() {
    platform::ui::Window* window = kit_.windows.keyWindow();
    if (!window) return;
    bgImage_->setHidden(false);
    // The button's frame is converted to window coordinates because the drop-down is added to the
    // window, not to the dialog.
    const platform::ui::Rect button = chooseRoleBtn_->convertRect(chooseRoleBtn_->bounds(), window);
    const double r = S(30);
    const double top = button.minY() + chooseRoleBtn_->bounds().size.height;
    const double wanted = r * static_cast<double>(listArray_.size());
    const double room = window->bounds().size.height - top;
    // The drop-down takes the height of its rows or the room left under the button, whichever is
    // less. With rows of 30, three roles want 90: room for 200 gives 90 and room for 60 gives 60.
    // A button below the window's edge gives 0, never a negative height.
    const double height = room > wanted ? wanted : std::max(0.0, room);
    bgImage_->setFrame({button.minX(), top, chooseRoleBtn_->bounds().size.width, height});
    // This frame is relative to bgImage_, so it starts at 0, 0 and fills it.
    subMenuView_->setFrame({0, 0, bgImage_->frame().size.width, height});
    window->addSubview(bgImage_);
    bgImage_->addSubview(subMenuView_);
    bgImage_->setImage(kit_.images, "GXFUNSDK.bundle/gifts/bg_expand");
    subMenuView_->setRoleInfoList(listArray_, 1);
}

void GXJHExchangeView::pickRole(int row) {
    // The drop-down closes before the row is checked, so it goes away even when the row picks
    // nothing.
    hideSubMenu();
    // A row of a list that has gone since picks nothing.
    if (row < 0 || static_cast<std::size_t>(row) >= listArray_.size()) return;
    // The role is copied out of the list, so the choice survives the clearing of listArray_ by a
    // new search.
    rolemodel_ = listArray_[static_cast<std::size_t>(row)];
    chooseRoleBtn_->setAttributedTitle(roleTitle(rolemodel_->roleName));
    chooseRoleBtn_->setContentHorizontalAlignment(platform::ui::ContentHorizontalAlignment::Left);
    chooseRoleBtn_->setTitleEdgeInsets({0, S(10), 0, 0});
}

void GXJHExchangeView::sureBtnClick() {
    std::weak_ptr<View> weak = weak_from_this();
    platform::RunLoop* loop = &kit_.loop;
    // The client is captured on its own so that the success message can be shown even when the
    // dialog has gone by then; it must therefore outlive the request.
    const MallClient* client = &page_.client;
    viewModel().gameShiftVoucherPush(
        model_.ID, userInfo_.superrole_id, userInfo_.platform_id, rolemodel_ ? rolemodel_->ID : std::nullopt,
        [weak, loop, client](const nlohmann::json&) {
            loop->post([weak, client] {
                client->show(kDone);
                const auto self = weak.lock();
                if (!self) return;
                auto& dialog = static_cast<GXJHExchangeView&>(*self);
                // The block is copied before the call, so it stays intact even if closeBlock is
                // replaced while it runs, and self keeps the dialog alive for the dismissal that
                // follows.
                if (const auto block = dialog.closeBlock) block();
                dialog.dissmissDialog();
            });
        },
        {});
}

void GXJHExchangeView::touch(platform::ui::TouchPhase phase, platform::ui::Point p) {
    GXVoucherPopup::touch(phase, p);
    // Only the start of a touch ends editing and closes the drop-down; moves and releases stop
    // here.
    if (phase != platform::ui::TouchPhase::Began) return;
    roleNameField_->resignFirstResponder();
    codeField_->resignFirstResponder();
    hideSubMenu();
}

void GXJHExchangeView::describe(nlohmann::json& out) const {
    GXVoucherPopup::describe(out);
    out["roles"] = listArray_.size();
    // The key is present only after a role has been picked.
    if (rolemodel_) out["pickedRole"] = rolemodel_->roleName;
}

}  // namespace gx
