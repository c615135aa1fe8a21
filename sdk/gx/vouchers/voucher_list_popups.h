// The two list pop-ups of the voucher pages: the search result (game rows whose exchange button
// closes the pop-up and hands the game back) and the application records (record rows, no button).
#pragma once

#include "sdk/gx/core/menu_models.h"
#include "sdk/gx/vouchers/voucher_pop_view.h"

#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <functional>
#include <vector>

namespace gx {

// The shell both share: frame art, close button, a table of 66-unit rows and an empty-list text.
class GXVoucherListPopup : public GXVoucherPopup {
public:
    // Shows the empty-list text for no entry, and reloads.
    void bindListData(std::vector<GXJHVoucherListModel> list);
    // Cover and pop-up (320 x 286), centred, on the key window.
    void show();
    void describe(nlohmann::json& out) const override;

    const std::vector<GXJHVoucherListModel>& listArray() const { return listArray_; }
    platform::ui::Button& closeBtn() const { return *closeBtn_; }
    platform::ui::ImageView& backBg() const { return *backBg_; }
    platform::ui::Label& nolistLabel() const { return *nolistLabel_; }
    platform::ui::TableView& tableView() const { return *tableView_; }

protected:
    struct Look {
        std::string idPrefix;
        std::string_view frameArt;
        std::string_view emptyText;
        platform::ui::Rect emptyFrame;  // design units
    };
    GXVoucherListPopup(const GXViewKit& kit, const Look& look);
    // Binds row i's cell.
    virtual void bindRow(class GXVoucherCommonCell& cell, std::size_t i) = 0;

private:
    std::vector<GXJHVoucherListModel> listArray_;
    std::shared_ptr<platform::ui::Button> closeBtn_;
    std::shared_ptr<platform::ui::ImageView> backBg_;
    std::shared_ptr<platform::ui::Label> nolistLabel_;
    std::shared_ptr<platform::ui::TableView> tableView_;
};

class GXSearResultView : public GXVoucherListPopup {
public:
    static constexpr std::string_view kKind = "GXSearResultView";
    static constexpr const char* kEmptyText = "很遗憾，未搜索到该游戏。";
    explicit GXSearResultView(const GXViewKit& kit);
    std::string_view kind() const override { return kKind; }
    // Called, after the pop-up was dismissed, with the game whose exchange button was tapped.
    std::function<void(const GXJHVoucherListModel&)> viewreBlock;

private:
    void bindRow(GXVoucherCommonCell& cell, std::size_t i) override;
};

class GXRecordListView : public GXVoucherListPopup {
public:
    static constexpr std::string_view kKind = "GXRecordListView";
    static constexpr const char* kEmptyText = "暂无申请记录。";
    explicit GXRecordListView(const GXViewKit& kit);
    std::string_view kind() const override { return kKind; }

private:
    void bindRow(GXVoucherCommonCell& cell, std::size_t i) override;
};

}  // namespace gx
