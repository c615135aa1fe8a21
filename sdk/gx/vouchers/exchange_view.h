// The cross-game voucher exchange dialog: the picked game, a role name and a captcha, the role
// lookup with its drop-down on the key window, and the push that moves the voucher.
#pragma once

#include "sdk/gx/core/props_gifts_view_model.h"
#include "sdk/gx/core/role_models.h"
#include "sdk/gx/vouchers/voucher_kit.h"
#include "sdk/gx/vouchers/voucher_pop_view.h"
#include "sdk/gx/windows/menu_sub_view.h"

#include "platform/ui/label.h"
#include "platform/ui/text_field.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gx {

class GXJHExchangeView : public GXVoucherPopup {
public:
    static constexpr std::string_view kKind = "GXJHExchangeView";
    static constexpr const char* kBadInput = "请输入正确的验证码";
    static constexpr const char* kDone = "兑换成功";

    explicit GXJHExchangeView(const GXPageKit& kit);
    ~GXJHExchangeView() override;
    std::string_view kind() const override { return kKind; }

    // The game the dialog exchanges to and the current role.
    void postData(const GXJHVoucherListModel& model, const SuperRoleModel& userInfo);
    // Called once, after a successful push; never by the close button.
    std::function<void()> closeBlock;
    // Cover and dialog on the key window (top at 0 in landscape, 100 points in portrait), then
    // the first captcha.
    void show();
    // Removes the cover, the close button, the dialog and the drop-down on the loop's next turn.
    void dissmissDialog();

    void codeBtnClick() { setVerifiCode(); }
    void chooseRoleBtnClick();
    void sureBtnClick();
    // A touch on the dialog outside its controls: editing ends and the drop-down goes.
    void touch(platform::ui::TouchPhase phase, platform::ui::Point p) override;

    const std::string& uuid() const { return uuid_; }
    // The captcha picture on the captcha button; null for none.
    const std::shared_ptr<const platform::ui::Image>& captcha() const { return captcha_; }
    const std::optional<GXJHVoucherRoleModel>& rolemodel() const { return rolemodel_; }
    const std::vector<GXJHVoucherRoleModel>& listArray() const { return listArray_; }
    platform::ui::Button& closeBtn() const { return *closeBtn_; }
    platform::ui::ImageView& backBg() const { return *backBg_; }
    platform::ui::Label& nameLabel() const { return *nameLabel_; }
    platform::ui::ImageView& icon() const { return *icon_; }
    platform::ui::TextField& roleNameField() const { return *roleNameField_; }
    platform::ui::TextField& codeField() const { return *codeField_; }
    platform::ui::Button& codeBtn() const { return *codeBtn_; }
    platform::ui::Button& chooseRoleBtn() const { return *chooseRoleBtn_; }
    platform::ui::Button& sureBtn() const { return *sureBtn_; }
    platform::ui::ImageView& bgImage() const { return *bgImage_; }
    GXJHMenuSubView& subMenuView() const { return *subMenuView_; }
    void describe(nlohmann::json& out) const override;

private:
    void setVerifiCode();
    void setSubMenuView();
    void pickRole(int row);
    void hideSubMenu() { bgImage_->setHidden(true); }
    GXJHPropsGiftsViewModel& viewModel();
    platform::ui::AttributedString roleTitle(std::string_view text) const;

    GXPageKit page_;
    std::unique_ptr<GXJHPropsGiftsViewModel> viewModel_;
    std::string uuid_;
    std::shared_ptr<const platform::ui::Image> captcha_;
    GXJHVoucherListModel model_;
    SuperRoleModel userInfo_;
    std::optional<GXJHVoucherRoleModel> rolemodel_;
    std::vector<GXJHVoucherRoleModel> listArray_;
    std::shared_ptr<platform::ui::Button> closeBtn_;
    std::shared_ptr<platform::ui::ImageView> backBg_;
    std::shared_ptr<platform::ui::Label> nameLabel_;
    std::shared_ptr<platform::ui::ImageView> icon_;
    std::shared_ptr<platform::ui::TextField> roleNameField_;
    std::shared_ptr<platform::ui::TextField> codeField_;
    std::shared_ptr<platform::ui::Button> codeBtn_;
    std::shared_ptr<platform::ui::Button> chooseRoleBtn_;
    std::shared_ptr<platform::ui::Button> sureBtn_;
    std::shared_ptr<platform::ui::ImageView> bgImage_;
    std::shared_ptr<GXJHMenuSubView> subMenuView_;
};

}  // namespace gx
