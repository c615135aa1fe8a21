// HVSuSubNameVC: the user centre's sub-account page. Lists the account's sub-accounts for this game
// with their roles (a row expands to show them), adds one, renames one, and offers logout.
// Main thread only.
#pragma once

#include "sdk/hv/usercenter/user_centre_context.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hv {

struct HVSuSubNameModel {
    std::string rolename, zonename, rolelevel, lasttime, nickname, username;
    // View state only: the row is expanded.
    bool isShow = false;
    static HVSuSubNameModel fromJson(const nlohmann::json& entry);
};

class HVSuSuNameCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kReuseId = "HVSuSuNameCell";
    static constexpr double kExpandedButtonBottom = 40;
    static constexpr double kCollapsedButtonBottom = 10;

    explicit HVSuSuNameCell(platform::ui::AppServices& services);
    std::string_view kind() const override { return "HVSuSuNameCell"; }
    void describe(nlohmann::json& out) const override;

    // The page's record; the cell changes only its `isShow`.
    void setModel(HVSuSubNameModel* model);
    platform::ui::IndexPath indexPath;
    std::function<void(platform::ui::IndexPath)> doRefreshBlock;

    void doBtnClick();
    void setBtnIsShow(bool show);
    void layoutSubviews() override;

    platform::ui::Label& nameL() { return *nameL_; }
    platform::ui::Label& lastL() { return *lastL_; }
    platform::ui::Button& btn() { return *btn_; }
    platform::ui::View& titlesView() { return *titlesView_; }
    platform::ui::Label& roleL() { return *roleL_; }
    platform::ui::Label& levelL() { return *levelL_; }
    platform::ui::Label& serverL() { return *serverL_; }
    double btnBottom() const { return btnBottom_; }

private:
    HVSuSubNameModel* model_ = nullptr;
    std::shared_ptr<platform::ui::View> bgView_, titlesView_;
    std::shared_ptr<platform::ui::Label> nameL_, lastL_, roleL_, levelL_, serverL_;
    std::shared_ptr<platform::ui::Button> btn_;
    std::shared_ptr<platform::ui::ImageView> arrow_;
    double btnBottom_ = kCollapsedButtonBottom;
};

class HVSuSubNameVC : public platform::ui::ViewController {
public:
    static constexpr double kExpandedHeight = 96;
    static constexpr double kCollapsedHeight = 66;
    // The most rows one list reply may bring.
    static constexpr size_t kMaxRows = 500;

    explicit HVSuSubNameVC(UserCentreContext context);
    std::string_view kind() const override { return "HVSuSubNameVC"; }

    std::string iconUrl;
    std::function<void()> logoutBlock;
    const std::vector<HVSuSubNameModel>& dataSource() const { return dataSource_; }

    void loadView() override;
    void viewDidLoad() override;
    // The scene follows the page's size: the logout control stays on the bottom of a short
    // (landscape) screen and the list takes the height between.
    void viewWillLayoutSubviews() override;
    void loadData();
    // Replaces the rows with the models of the list (every row collapsed) and redraws the table.
    void setRows(const nlohmann::json& list);
    void addSubName();
    void showEditSubnameAlterWithModel(const HVSuSubNameModel& model);
    void addSubNameWithName(const std::string& name);
    void doEditSubNameWithModel(const HVSuSubNameModel& model, const std::string& nickname);
    void doLogout();

    platform::ui::ImageView& iconView() { return *iconView_; }
    platform::ui::Label& nameL() { return *nameL_; }
    platform::ui::TableView& tableView() { return *tableView_; }

private:
    void askName(std::string title, std::function<void(HVSuSubNameVC&, const std::string&)> use);
    void toast(const std::optional<std::string>& message);

    UserCentreContext context_;
    std::vector<HVSuSubNameModel> dataSource_;
    std::shared_ptr<platform::ui::ImageView> iconView_;
    std::shared_ptr<platform::ui::Label> nameL_;
    std::shared_ptr<platform::ui::TableView> tableView_;
    std::shared_ptr<platform::ui::Button> addBtn_, logoutBtn_;
};

}  // namespace hv
