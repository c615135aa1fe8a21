// The tier card of the holiday-welfare pages, in both layouts: the tier's name written downwards,
// the recharge it needs, its prop tiles two to a row and its claim button.
#pragma once

#include "sdk/gx/core/menu_models.h"
#include "sdk/gx/pages/gift_page_parts.h"
#include "sdk/gx/views/prop_buttons.h"
#include "sdk/gx/views/view_kit.h"

#include "platform/ui/button.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"

#include <functional>
#include <memory>
#include <string>

namespace gx {

// A card shows at most this many tiles.
inline constexpr size_t kMaxHolidayTiles = 50;

// A line break between every two characters; one character or none stays as it is.
std::string setVerticalText(std::string_view text);
// A row of tiles and the gap below it, in design units.
inline constexpr double kHolidayRowPitch = 70;
// Tile i in design units: two to a row at x 20 and 76, a row pitch apart downwards.
platform::ui::Rect holidayTileFrame(size_t index);
// The tile strip's content height in design units for `count` tiles: one row more than full rows.
double holidayContentHeight(size_t count);

class GXHolidayChildCell : public platform::ui::CollectionViewCell {
public:
    static constexpr std::string_view kKind = "GXHolidayChildCell";
    using EventHandler = std::function<void(int type, const nlohmann::json& data)>;

    GXHolidayChildCell(const GXViewKit& kit, std::string reuseIdentifier = {});
    std::string_view kind() const override { return kKind; }

    void binData(std::shared_ptr<const HGProp_List> tier);
    // GXSubviewEventHolidayClaim with "1"; the page claims the tier it holds.
    void getBtnClick();
    void clickFixedBtn(const GXJHPropsButton& tile);

    void setEventHandlerBlock(EventHandler handler) { eventHandler_ = std::move(handler); }
    // The tooltip's host: the page cell in landscape, the portrait gifts window in portrait.
    void setTipHost(std::function<platform::ui::View*()> host) { tipHost_ = std::move(host); }

    const std::shared_ptr<const HGProp_List>& model() const { return tier_; }
    platform::ui::ImageView& contentBg() const { return *contentBg_; }
    platform::ui::ImageView& iconBg() const { return *iconBg_; }
    platform::ui::ImageView& titleBg() const { return *titleBg_; }
    platform::ui::ImageView& ruleBg() const { return *ruleBg_; }
    platform::ui::Label& titleLabel() const { return *titleLabel_; }
    platform::ui::Label& ruleLabel() const { return *ruleLabel_; }
    platform::ui::Button& getBtn() const { return *getBtn_; }
    platform::ui::ScrollView& scrollView() const { return *scrollView_; }

    void describe(nlohmann::json& out) const override;

private:
    void setupChilds();

    GXViewKit kit_;
    std::shared_ptr<const HGProp_List> tier_;
    EventHandler eventHandler_;
    std::function<platform::ui::View*()> tipHost_;
    std::shared_ptr<platform::ui::ImageView> contentBg_;
    std::shared_ptr<platform::ui::ImageView> iconBg_;
    std::shared_ptr<platform::ui::ImageView> titleBg_;
    std::shared_ptr<platform::ui::ImageView> ruleBg_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Label> ruleLabel_;
    std::shared_ptr<platform::ui::Button> getBtn_;
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
};

}  // namespace gx
