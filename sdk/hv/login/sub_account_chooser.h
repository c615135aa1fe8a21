// HVSubView: the last step of a login. It lists the account's sub-accounts for this game, adds
// one, reports the chosen one to the server as the game entry and hands it to the window; a
// refusal's alert leaves it, emptying the list. Main thread only.
#pragma once

#include "sdk/hv/core/share_vale.h"
#include "sdk/hv/core/transport.h"

#include "platform/ui/app_services.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hv {

struct HVSubViewModel {
    std::string nickname, username, sign, login_time, lasttime;
    // None for an entry the game could not be logged in with: not an object, or without its user
    // name, sign or login time.
    static std::optional<HVSubViewModel> fromJson(const nlohmann::json& entry);
};

class HVSubView : public platform::ui::View {
public:
    static constexpr std::string_view kId = "hv.subAccounts";
    static constexpr double kRowHeight = 55;
    // The login card's page.
    static constexpr double kWidth = 300, kHeight = 310;
    // The most rows a list reply may bring.
    static constexpr size_t kMaxRows = 500;

    HVSubView(platform::ui::AppServices& services, ShareVale& vale, Transport& transport, platform::DeviceIdentifier& device);
    std::string_view kind() const override { return "HVSubView"; }

    platform::ui::TableView& tableView() { return *table_; }
    platform::ui::Label& nameL() { return *nameL_; }
    platform::ui::ImageView& iconView() { return *iconView_; }
    const std::vector<HVSubViewModel>& dataSource() const { return rows_; }
    std::function<void(const HVSubViewModel&)> loginBlock;

    void loadData();
    void addSub();
    void addSubNameWithName(const std::string& name);
    void checkLoginDataWithModel(const HVSubViewModel& model);
    void showAlterWithTitle(const std::string& message);
    void doLogout();

private:
    Params accountParams() const;
    // The usable entries of a list reply, at most kMaxRows.
    static std::vector<HVSubViewModel> modelsOf(const nlohmann::json& data);
    void setRows(std::vector<HVSubViewModel> rows);

    platform::ui::AppServices& services_;
    ShareVale& vale_;
    Transport& transport_;
    platform::DeviceIdentifier& device_;
    std::shared_ptr<platform::ui::TableView> table_;
    std::shared_ptr<platform::ui::Label> nameL_;
    std::shared_ptr<platform::ui::ImageView> iconView_;
    std::vector<HVSubViewModel> rows_;
};

}  // namespace hv
