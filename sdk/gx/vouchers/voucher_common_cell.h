// One row of a voucher-server game list: icon, two lines and an exchange button; bound as a
// record row it shows the game and the record's status without the button.
#pragma once

#include "sdk/gx/core/menu_models.h"
#include "sdk/gx/vouchers/voucher_kit.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <functional>
#include <optional>

namespace gx {

class GXVoucherCommonCell : public platform::ui::TableViewCell {
public:
    static constexpr std::string_view kKind = "GXVoucherCommonCell";
    static constexpr const char* kReuseIdentifier = "GXVoucherCommonCell";

    explicit GXVoucherCommonCell(const GXViewKit& kit);
    std::string_view kind() const override { return kKind; }

    // Game row: keeps the entry for the button.
    void binData(const GXJHVoucherListModel& model);
    // Record row: game name above, status below, no button; the entry is not kept.
    void binRecData(const GXJHVoucherListModel& model);
    void exchangeBtnClick();
    std::function<void(const GXJHVoucherListModel&)> cellBlock;

    void layoutSubviews() override;

    const std::optional<GXJHVoucherListModel>& vlmodel() const { return vlmodel_; }
    platform::ui::ImageView& contentBg() const { return *contentBg_; }
    platform::ui::Button& exchangeBtn() const { return *exchangeBtn_; }
    platform::ui::Label& oldnameLabel() const { return *oldnameLabel_; }
    platform::ui::Label& nameLabel() const { return *nameLabel_; }
    platform::ui::ImageView& icon() const { return *icon_; }

private:
    GXViewKit kit_;
    std::optional<GXJHVoucherListModel> vlmodel_;
    std::shared_ptr<platform::ui::ImageView> contentBg_;
    std::shared_ptr<platform::ui::Button> exchangeBtn_;
    std::shared_ptr<platform::ui::Label> oldnameLabel_;
    std::shared_ptr<platform::ui::Label> nameLabel_;
    std::shared_ptr<platform::ui::ImageView> icon_;
};

}  // namespace gx
