// The tier row of the cumulative-charge pages, in both layouts: the tier's title, its prop tiles
// and its claim button; and the activity tab of the landscape page's strip.
#pragma once

#include "sdk/gx/core/menu_models.h"
#include "sdk/gx/pages/gift_page_parts.h"
#include "sdk/gx/views/prop_buttons.h"
#include "sdk/gx/views/view_kit.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"

#include <functional>
#include <memory>
#include <string>

namespace gx {

// "活动结束：" and the remaining days, hours and minutes that are not zero, or else the seconds
// (nothing when they are zero too).
std::string totalChargeCountdownText(double remaining);

class GXTCMenuBtn : public platform::ui::Button {
public:
    static constexpr std::string_view kKind = "GXTCMenuBtn";
    explicit GXTCMenuBtn(const GXViewKit& kit);
    std::string_view kind() const override { return kKind; }

    const TCList* model() const { return model_.get(); }
    // Keeps the activity and shows its title.
    void setModel(std::shared_ptr<const TCList> model);
    void describe(nlohmann::json& out) const override;

private:
    std::shared_ptr<const TCList> model_;
};

class GXTCChildCell : public platform::ui::TableViewCell {
public:
    static constexpr std::string_view kKind = "GXTCChildCell";
    using EventHandler = std::function<void(int type, const nlohmann::json& data)>;

    GXTCChildCell(const GXViewKit& kit, std::string reuseIdentifier = {});
    std::string_view kind() const override { return kKind; }

    // Lays out for the orientation now and binds the tier.
    void binData(std::shared_ptr<const TCSBList> tier);
    // The tier claim: GXSubviewEventTierClaim with {"good_id": full_id}.
    void getBtnClick();
    void clickFixedBtn(const GXJHPropsButton& tile);

    void setEventHandlerBlock(EventHandler handler) { eventHandler_ = std::move(handler); }
    // The tooltip's host: the content table in landscape, the portrait gifts window in portrait.
    void setTipHost(std::function<platform::ui::View*()> host) { tipHost_ = std::move(host); }

    const std::shared_ptr<const TCSBList>& listmodel() const { return tier_; }
    platform::ui::ImageView& contentBg() const { return *contentBg_; }
    platform::ui::Label& titleLabel() const { return *titleLabel_; }
    platform::ui::ScrollView& scrollView() const { return *scrollView_; }
    platform::ui::Button& getBtn() const { return *getBtn_; }

    void describe(nlohmann::json& out) const override;

private:
    void layoutForOrientation();

    GXViewKit kit_;
    std::shared_ptr<const TCSBList> tier_;
    EventHandler eventHandler_;
    std::function<platform::ui::View*()> tipHost_;
    std::shared_ptr<platform::ui::ImageView> contentBg_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
    std::shared_ptr<platform::ui::Button> getBtn_;
};

}  // namespace gx
