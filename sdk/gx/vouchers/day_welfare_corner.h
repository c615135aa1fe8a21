// What the landscape and portrait daily-welfare pages of menu 9 share: the day track and its bar,
// the exchange qualification, the voucher game table (recommendation row, then plain rows), the
// search, records, rules and exchange pop-ups, and the claim of the day's gift. The pages give
// the layout and the base cell's role, view model and event block.
#pragma once

#include "sdk/gx/core/menu_models.h"
#include "sdk/gx/core/props_gifts_view_model.h"
#include "sdk/gx/core/role_models.h"
#include "sdk/gx/vouchers/day_child_btn.h"
#include "sdk/gx/vouchers/voucher_kit.h"

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"

#include <functional>
#include <optional>
#include <vector>

namespace gx {

// Frames in design units of the page's orientation.
struct DayWelfareLayout {
    bool landscapeScale = true;
    platform::ui::Rect searchField, searchBtn, recordBtn, voucherRuleBtn, progressBg, subLabel, exchangeCountLabel,
        voucherBg;
    // Day button i at (dayX + 82 i, dayY, 58, 50).
    double dayX = 0, dayY = 0;
    double tableTop = 0, tableWidth = 0;
    const char* voucherBgArt = "";
    // The daily gift button, shown taken on this page.
    platform::ui::Rect takenGift;
    // Games in the recommendation row.
    std::size_t recommended = 4;
};

class DayWelfareCorner {
public:
    struct Host {
        std::function<const SuperRoleModel&()> userInfo;
        std::function<GXJHPropsGiftsViewModel&()> viewModel;
        std::function<void(int, const nlohmann::json&)> sendEvent;
        // Called when the qualification labels are shown, after their text is set.
        std::function<void()> qualificationShown;
    };

    DayWelfareCorner(const GXPageKit& kit, DayWelfareLayout layout, Host host);
    // Adds the views to `content` in the pages' order; `owner` is the page, held weakly by replies.
    void build(platform::ui::View& content, std::weak_ptr<platform::ui::View> owner);
    // Day track, emptied game list (the table reloaded at once), game list and records requests.
    void bind(const GXJHPropsModel& model);

    void subBtnClick(const GXDayChildBtn& button);
    void searchBtnClick();
    void recordBtnClick();
    void voucherRuleClick();
    void toExchangeWithModel(const GXJHVoucherListModel& game);
    void endEditing();
    // The page's daily gift button in its taken look at the layout's frame, in front, taking no taps.
    void showDayGiftTaken(platform::ui::Button& gift) const;

    // The table's rows for n games and the game index of row r (none for the recommendation row).
    int numberOfRows() const;
    std::optional<std::size_t> gameOfRow(int row) const;

    const std::vector<GXJHVoucherListModel>& listArray() const { return listArray_; }
    const std::vector<std::shared_ptr<GXDayChildBtn>>& numsArray() const { return numsArray_; }
    const std::optional<GXJHPropsModel>& model() const { return model_; }
    platform::ui::Button& searchBtn() const { return *searchBtn_; }
    platform::ui::Button& recordBtn() const { return *recordBtn_; }
    platform::ui::Button& voucherRuleBtn() const { return *voucherRuleBtn_; }
    platform::ui::TextField& searchField() const { return *searchField_; }
    platform::ui::Label& subLabel() const { return *subLabel_; }
    platform::ui::Label& exchangeCountLabel() const { return *exchangeCountLabel_; }
    platform::ui::ImageView& progressBg() const { return *progressBg_; }
    platform::ui::ImageView& progressImg() const { return *progressImg_; }
    platform::ui::ImageView& voucherBg() const { return *voucherBg_; }
    platform::ui::TableView& tableView() const { return *tableView_; }

private:
    double D(double x) const { return layout_.landscapeScale ? kit_.view.L(x) : kit_.view.P(x); }
    platform::ui::Rect D(const platform::ui::Rect& r) const {
        return {D(r.minX()), D(r.minY()), D(r.size.width), D(r.size.height)};
    }
    void setQualification(const std::vector<GXJHVoucherListModel>& records);
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& table, int row);

    GXPageKit kit_;
    DayWelfareLayout layout_;
    Host host_;
    std::weak_ptr<platform::ui::View> owner_;
    std::vector<GXJHVoucherListModel> listArray_;
    std::vector<std::shared_ptr<GXDayChildBtn>> numsArray_;
    std::optional<GXJHPropsModel> model_;
    std::shared_ptr<platform::ui::Button> searchBtn_, recordBtn_, voucherRuleBtn_;
    std::shared_ptr<platform::ui::TextField> searchField_;
    std::shared_ptr<platform::ui::Label> subLabel_, exchangeCountLabel_;
    std::shared_ptr<platform::ui::ImageView> progressBg_, progressImg_, voucherBg_;
    std::shared_ptr<platform::ui::TableView> tableView_;
};

}  // namespace gx
