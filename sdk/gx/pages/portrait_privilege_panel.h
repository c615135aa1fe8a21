// The portrait tier panel of the privilege and cumulative-charge pages: a one-row table beside the
// tier menu. For menus 3 to 5 the row is the chosen tier's props as portrait tiles with its claim,
// recharge or purchase button; for the cumulative-charge page it is that page's own row.
#pragma once

#include "sdk/gx/core/props_gifts_view_model.h"
#include "sdk/gx/core/role_models.h"
#include "sdk/gx/pages/page_events.h"

#include "platform/ui/button.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/table_view.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gx {

class GXPorPrivilegeRightCell : public platform::ui::TableViewCell {
public:
    static constexpr std::string_view kKind = "GXPorPrivilegeRightCell";

    // `propertyList` is the app's GXJHPLIST, read at every menu 3 binding.
    GXPorPrivilegeRightCell(const GXPageServices& services, std::filesystem::path propertyList);
    std::string_view kind() const override { return kKind; }

    // The tier at the index (the first for an index the list lacks) with the buttons its menu and
    // state allow; every control starts from its freshly built state.
    void bindViewWithPropsModel(const GXJHPropsModel& model, int subViewIndex);

    void getBtnClick();
    void buybtnClick();
    void ChargebtnClick();

    SuperRoleModel userInfo;
    // Read when it fires.
    GXEventHandler eventHandlerBlock;

    int currentindex() const { return currentindex_; }
    platform::ui::CollectionView& collectionView() const { return *collectionView_; }
    platform::ui::Button& getBtn() const { return *getBtn_; }
    platform::ui::Button& chargeBtn() const { return *chargeBtn_; }
    platform::ui::Button& buyBtn() const { return *buyBtn_; }
    GXJHPropsGiftsViewModel& viewModel();

    void describe(nlohmann::json& out) const override;

private:
    void drawIt();
    void VIPGiftLogic(const List& tier);
    void sponsorLogic(const List& tier);
    void sendEvent(int type, const nlohmann::json& data) const;
    const List* listModel() const;
    double P(double x) const { return services_.kit.P(x); }
    platform::ui::Rect design(double x, double y, double w, double h) const { return {P(x), P(y), P(w), P(h)}; }

    GXPageServices services_;
    std::filesystem::path propertyList_;
    GXJHPropsModel propsmodel_;
    int currentindex_ = 0;
    std::vector<Items> dataArrM_;
    std::unique_ptr<GXJHPropsGiftsViewModel> viewModel_;
    std::shared_ptr<platform::ui::CollectionView> collectionView_;
    std::shared_ptr<platform::ui::Button> getBtn_;
    std::shared_ptr<platform::ui::Button> chargeBtn_;
    std::shared_ptr<platform::ui::Button> buyBtn_;
};

// The row the panel shows for the cumulative-charge page; that page's library makes it.
class GXPorTotalChargeRightBase : public platform::ui::TableViewCell {
public:
    using TableViewCell::TableViewCell;
    virtual void bindViewWithPropsModel(const GXTotalChargeModel& model, int subViewIndex) = 0;
    SuperRoleModel userInfo;
    GXEventHandler eventHandlerBlock;
};

class GXPorPrivilegeRightVc {
public:
    static constexpr double kRowHeight = 378;
    // The cumulative-charge row's class name and maker; without one that page's panel is empty.
    struct TotalChargeRow {
        std::string name;
        std::function<std::shared_ptr<GXPorTotalChargeRightBase>(const GXPageServices&)> make;
    };

    // `services` outlive the controller.
    GXPorPrivilegeRightVc(const GXPageServices& services, std::filesystem::path propertyList, std::string accessibilityId,
                          TotalChargeRow totalChargeRow = {});
    ~GXPorPrivilegeRightVc();
    GXPorPrivilegeRightVc(const GXPorPrivilegeRightVc&) = delete;
    GXPorPrivilegeRightVc& operator=(const GXPorPrivilegeRightVc&) = delete;

    // The page places it.
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return table_; }

    void setUserInfo(SuperRoleModel role) { userInfo_ = std::move(role); }
    void setEventHandlerBlock(GXEventHandler handler) { *eventHandler_ = std::move(handler); }
    // Keeps the model, the type and the index, and reloads the row.
    void bindViewWithPropsModel(const GXJHPropsModel& model, std::int64_t type, int subViewIndex);
    void bindViewWithPropsModel(const GXTotalChargeModel& model, std::int64_t type, int subViewIndex);

    std::int64_t type() const { return type_; }
    int currentindex() const { return currentindex_; }
    // The row on screen, or null before the table laid it out.
    platform::ui::TableViewCell* currentRow() const { return table_->cellForRow({0, 0}); }

private:
    static bool isPrivilegeType(std::int64_t type) { return type >= 3 && type <= 5; }
    std::shared_ptr<platform::ui::TableViewCell> cellForRow();

    GXPageServices services_;
    std::filesystem::path propertyList_;
    TotalChargeRow totalChargeRow_;
    std::shared_ptr<platform::ui::TableView> table_;
    // Shared with the rows' blocks, which must not outlive the controller's wish to hear them.
    std::shared_ptr<GXEventHandler> eventHandler_ = std::make_shared<GXEventHandler>();
    SuperRoleModel userInfo_;
    GXJHPropsModel propsmodel_;
    GXTotalChargeModel tcmodel_;
    std::int64_t type_ = 0;
    int currentindex_ = 0;
};

}  // namespace gx
