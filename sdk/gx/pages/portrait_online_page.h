// The portrait page of menu 8: the online-time grid of the landscape page with a scrolling header
// strip, narrower rows of its own kind, and slot tooltips in the portrait window holding the page.
#pragma once

#include "sdk/gx/pages/online_welfare_page.h"
#include "sdk/gx/pages/portrait_timed_pages.h"

#include "platform/ui/scroll_view.h"

#include <memory>
#include <vector>

namespace gx {

// One portrait grid row: the landscape row in portrait geometry and art, its slots bound in the
// portrait scale, its tips moved 55 up and left.
class GXPorOWChildCell : public GXOWChildCell {
public:
    static constexpr std::string_view kKind = "GXPorOWChildCell";
    GXPorOWChildCell(const GXViewKit& kit, std::string reuseIdentifier) : GXOWChildCell(kit, std::move(reuseIdentifier), true) {}
    std::string_view kind() const override { return kKind; }
};

class GXPorOnlineWelfareCell : public PortraitGiftPage {
public:
    static constexpr std::string_view kKind = "GXPorOnlineWelfareCell";
    static std::shared_ptr<GXPorOnlineWelfareCell> make(const GXPageServices& services);
    explicit GXPorOnlineWelfareCell(const GXPageServices& services);
    ~GXPorOnlineWelfareCell() override;
    std::string_view kind() const override { return kKind; }
    void describe(nlohmann::json& out) const override;

    // Acts for menu "8" only.
    void binDataWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex) override;

    GXOWMenuView& column(int i) const { return *menuArray_[static_cast<size_t>(i)]; }
    platform::ui::ScrollView& scrollView() const { return *scrollView_; }
    platform::ui::ImageView& moneyBg() const { return *moneyBg_; }
    platform::ui::Label& moneyLabel() const { return *moneyLabel_; }
    platform::ui::ImageView& countBg() const { return *countBg_; }
    platform::ui::Label& countLabel() const { return *countLabel_; }
    platform::ui::TableView& tableView() const { return *tableView_; }
    const std::vector<std::shared_ptr<OTMenu_InfoList>>& listArray() const { return listArray_; }

protected:
    void drawIt() override;
    // Right after a claim the button stands 2 units right of its bound taken place.
    platform::ui::Rect claimedDayGiftFrame() const override { return {307, 470, 68, 55}; }

private:
    std::shared_ptr<platform::ui::TableViewCell> rowAt(int row);
    std::shared_ptr<platform::ui::ImageView> plate(double y, std::shared_ptr<platform::ui::Label>& label, std::string id);

    std::vector<std::shared_ptr<GXOWMenuView>> menuArray_;
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
    std::shared_ptr<platform::ui::ImageView> moneyBg_;
    std::shared_ptr<platform::ui::Label> moneyLabel_;
    std::shared_ptr<platform::ui::ImageView> countBg_;
    std::shared_ptr<platform::ui::Label> countLabel_;
    std::shared_ptr<platform::ui::TableView> tableView_;
    std::vector<std::shared_ptr<OTMenu_InfoList>> listArray_;
};

}  // namespace gx
