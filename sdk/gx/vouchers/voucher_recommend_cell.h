// The first row of the voucher game list: up to four recommended games side by side, each with
// its icon, former name, name and an exchange button that hands the game up through the row.
#pragma once

#include "sdk/gx/core/menu_models.h"
#include "sdk/gx/vouchers/voucher_kit.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace gx {

using VoucherGameBlock = std::function<void(const GXJHVoucherListModel&)>;

class GXVoucherRecoItemView : public platform::ui::View {
public:
    static constexpr std::string_view kKind = "GXVoucherRecoItemView";
    explicit GXVoucherRecoItemView(const GXViewKit& kit);
    std::string_view kind() const override { return kKind; }

    void setModel(const GXJHVoucherListModel& model);
    const std::optional<GXJHVoucherListModel>& model() const { return model_; }
    void exchangeBtnClick();
    VoucherGameBlock cellBlock;

    platform::ui::ImageView& contentBg() const { return *contentBg_; }
    platform::ui::Button& exchangeBtn() const { return *exchangeBtn_; }
    platform::ui::Label& oldnameLabel() const { return *oldnameLabel_; }
    platform::ui::Label& nameLabel() const { return *nameLabel_; }
    platform::ui::ImageView& icon() const { return *icon_; }

private:
    GXViewKit kit_;
    std::optional<GXJHVoucherListModel> model_;
    std::shared_ptr<platform::ui::ImageView> contentBg_;
    std::shared_ptr<platform::ui::Button> exchangeBtn_;
    std::shared_ptr<platform::ui::Label> oldnameLabel_;
    std::shared_ptr<platform::ui::Label> nameLabel_;
    std::shared_ptr<platform::ui::ImageView> icon_;
};

class GXVoucherRecommendCell : public platform::ui::TableViewCell {
public:
    static constexpr std::string_view kKind = "GXVoucherRecommendCell";
    static constexpr const char* kReuseIdentifier = "GXVoucherRecommendCell";
    static constexpr std::size_t kItems = 4;

    explicit GXVoucherRecommendCell(const GXViewKit& kit);
    std::string_view kind() const override { return kKind; }

    // Item i shows game i; items without a game are hidden.
    void binData(std::span<const GXJHVoucherListModel> games);
    // Set by the page after binding; read when an item's button is tapped.
    VoucherGameBlock cellBlock;
    const std::vector<std::shared_ptr<GXVoucherRecoItemView>>& listArray() const { return listArray_; }

private:
    std::vector<std::shared_ptr<GXVoucherRecoItemView>> listArray_;
};

}  // namespace gx
