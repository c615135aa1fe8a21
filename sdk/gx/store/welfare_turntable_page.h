// The welfare turntable (menu 12): eight prizes around a rare centre prize, the draw count by a key,
// a title with its rules, and "点击单抽" / "点击五连抽", which draw on "/getprop/welfare", spin and
// list what was won. The landscape page adds a banner.
#pragma once

#include "sdk/gx/core/store_models.h"
#include "sdk/gx/pages/gifts_content_table.h"
#include "sdk/gx/store/wheel_page_cell.h"

#include <memory>

namespace gx {

// The welfare page's binding and daily gift, in either orientation.
template <class Base>
class GXWelfareTurnTable : public GXWheelPage<Base> {
public:
    static constexpr const char* kMenu = "12";

    GXWelfareTurnTable(const GXPageServices& services, std::string kind);

    void binDataWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex) override;
    void dayGiftImageClick() override;

    const GXTurnTablePropsModel& model() const { return model_; }

private:
    GXTurnTablePropsModel model_;
};

extern template class GXWelfareTurnTable<GXPropsRightBaseCell>;
extern template class GXWelfareTurnTable<GXPorContentMallCell>;

class GXWelfareTurnTableCell : public GXWelfareTurnTable<GXPropsRightBaseCell> {
public:
    static constexpr std::string_view kKind = "GXWelfareTurnTableCell";

    explicit GXWelfareTurnTableCell(const GXPageServices& services);
    std::string_view kind() const override { return kKind; }

    platform::ui::ImageView& advertBg() const { return *advertBg_; }

protected:
    std::vector<platform::ui::View*> pageParts() const override { return {advertBg_.get()}; }

private:
    std::shared_ptr<platform::ui::ImageView> advertBg_;
};

// The store's pages by menu class.
void addStorePages(GiftPageTable& pages);

}  // namespace gx
