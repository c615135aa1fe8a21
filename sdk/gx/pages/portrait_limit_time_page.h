// The portrait page of menu 2: the limited-time packs of the landscape page in the portrait layout,
// with the count at the top right and the daily gift below the packs.
#pragma once

#include "sdk/gx/pages/limit_time_page.h"
#include "sdk/gx/pages/portrait_timed_pages.h"

#include <memory>

namespace gx {

class GXPorLimiltTimeGiftCell : public PortraitGiftPage {
public:
    static constexpr std::string_view kKind = "GXPorLimiltTimeGiftCell";
    // The views come with the page.
    static std::shared_ptr<GXPorLimiltTimeGiftCell> make(const GXPageServices& services);
    explicit GXPorLimiltTimeGiftCell(const GXPageServices& services);
    std::string_view kind() const override { return kKind; }
    void describe(nlohmann::json& out) const override;

    // Acts for menu "2" only.
    void binDataWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex) override;

    platform::ui::Label& countLabel() const { return *countLabel_; }
    platform::ui::TableView& tableView() const { return *packs_.table(); }
    const std::vector<std::shared_ptr<TimeLimitPack>>& packs() const { return packs_.packs(); }

protected:
    void drawIt() override;

private:
    std::shared_ptr<platform::ui::Label> countLabel_;
    LimitTimePacks packs_;
};

}  // namespace gx
