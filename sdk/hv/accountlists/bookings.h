// The game-booking pages: HVSuOrderVC ("游戏预约", games that can be booked) and HVSuMyOrderVC
// ("我的预约", games the player booked). Both page one list of games and send a tapped row to
// the box app's page; they book nothing themselves. Main thread only.
#pragma once

#include "sdk/hv/accountlists/account_list_page.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

namespace hv {

// One game, read from its reply entry ("id" fills `gid`).
struct HVSuOrderModel {
    Field gid, pic1, welfare, booking, box_discount, downloadnum, gamesize, gamename, fuli;
    static HVSuOrderModel fromJson(const nlohmann::json& entry);
};

class HVSuOrderCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kReuseId = "HVSuOrderCell";
    static constexpr const char* kPlaceholderArt = "hv_tab_gamePlace.png";
    // View tags of the three welfare-tag labels.
    static constexpr int kFirstTagLabel = 10;
    static constexpr int kTagLabels = 3;
    explicit HVSuOrderCell(platform::ui::AppServices& services);
    std::string_view kind() const override { return "HVSuOrderCell"; }

    void setModel(const HVSuOrderModel& model);
    // The discount tag keeps to the right edge of the width the table gives the cell.
    void layoutSubviews() override;
    platform::ui::ImageView& iconView() { return *iconView_; }
    platform::ui::Label& nameL() { return *nameL_; }
    platform::ui::Label& showL() { return *showL_; }
    platform::ui::Label& tagL() { return *tagL_; }

private:
    platform::ui::AppServices& services_;
    HVSuOrderModel model_;
    std::shared_ptr<platform::ui::ImageView> iconView_;
    std::shared_ptr<platform::ui::Label> nameL_, showL_, tagL_;
};

// What the two pages share: the list at their path, the cell and the row tap.
class BookingListPage : public AccountListPage {
public:
    static constexpr double kRowHeight = 90;
    BookingListPage(AccountListContext context, std::string_view path, std::string title);
    std::string_view kind() const override { return "BookingListPage"; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void tableViewDidTriggerHeaderRefresh() override { load(true); }
    void tableViewDidTriggerFooterRefresh() override { load(false); }

protected:
    int numberOfRows(int) override { return static_cast<int>(dataSource.size()); }
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::IndexPath path) override;

private:
    void load(bool isHeader);
    std::string_view path_;
    std::string title_;
};

class HVSuOrderVC : public BookingListPage {
public:
    explicit HVSuOrderVC(AccountListContext context);
    std::string_view kind() const override { return "HVSuOrderVC"; }

    void viewDidLoad() override;
    platform::ui::Button& navBtn();
    void goToMyOrderVc();

private:
    std::shared_ptr<platform::ui::Button> navBtn_;
};

class HVSuMyOrderVC : public BookingListPage {
public:
    explicit HVSuMyOrderVC(AccountListContext context);
    std::string_view kind() const override { return "HVSuMyOrderVC"; }
};

}  // namespace hv
