// The base of every portrait gift page: the single row of the portrait content table, with the
// title, rule, bottom tip and activity-ended labels, the daily free-gift button, the request view
// model, the role record and the two blocks to the window; the daily gift's look and claim, the rule
// and bottom tip texts and the binding count the pages share. A menu id without a page shows it unbound.
#pragma once

#include "sdk/gx/core/props_gifts_view_model.h"
#include "sdk/gx/core/role_models.h"
#include "sdk/gx/pages/page_events.h"

#include "platform/ui/attributed_text.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace gx {

// A rule text with one paragraph style: left-aligned, line spacing 2, first line indented by 15
// points. Font and colour stay the label's.
platform::ui::AttributedString ruleParagraphText(std::string_view text);

class GXPorContentGiftCell : public platform::ui::TableViewCell {
public:
    static constexpr std::string_view kKind = "GXPorContentGiftCell";
    // The content view has UIKit's default cell size when the views are laid out.
    static constexpr double kDefaultWidth = 320;
    static constexpr double kDefaultHeight = 44;

    // The cell with its views, for a menu id without a page of its own.
    static std::shared_ptr<GXPorContentGiftCell> make(const GXPageServices& services);
    // Views come from `drawIt`, which the pages' factories call once the cell is shared.
    GXPorContentGiftCell(const GXPageServices& services, std::string reuseIdentifier);
    std::string_view kind() const override { return kKind; }

    // Empty here; each page acts only for its own menu ids.
    virtual void binDataWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex);
    // The daily free-gift button's action; empty here.
    virtual void dayGiftImageClick() {}

    // Read when they fire: the content table sets both after the first binding.
    GXEventHandler eventHandlerBlock;
    std::function<void(int index)> selectBlock;
    SuperRoleModel userInfo;
    GXJHPropsGiftsViewModel& viewModel();

    platform::ui::Label& nosetLabel() const { return *nosetLabel_; }
    platform::ui::Label& bottomTipLabel() const { return *bottomTipLabel_; }
    platform::ui::Label& titleLabel() const { return *titleLabel_; }
    platform::ui::Label& ruleLabel() const { return *ruleLabel_; }
    platform::ui::Button& dayGiftImage() const { return *dayGiftImage_; }

protected:
    // Adds the five base views; pages call it first and add theirs above.
    virtual void drawIt();
    // Sends the event when the window's block is set.
    void sendEvent(int type, const nlohmann::json& data) const;
    const GXPageServices& services() const { return services_; }
    double P(double x) const { return services_.kit.P(x); }

    // Starts a binding; what an earlier binding queued checks `isBinding` and lets go.
    std::uint64_t beginBinding() { return ++binding_; }
    bool isBinding(std::uint64_t binding) const { return binding_ == binding; }
    // The daily gift's look, applied on the loop's next turn unless another binding began since.
    void queueDayGiftLook(bool taken);
    // Taken: the taken art at (305, 470, 68, 55) without taps; else the gift at (313, 465, 62, 60).
    // Either way in front.
    virtual void setDayGiftTaken(bool taken);
    // The look right after a claim: the taken look, the button at `claimedDayGiftFrame`.
    virtual void showDayGiftClaimed();
    // The taken button's design frame right after a claim.
    virtual platform::ui::Rect claimedDayGiftFrame() const { return {305, 470, 68, 55}; }
    // Claims the menu's daily free gift: on success the claimed look, the reward pop-up with the won
    // items, then a refresh with the menu id. Failures show nothing more.
    void claimDayGift(const std::string& menuId);
    // The bottom tip: "FZLanTingKanHei-R-GBK" 10, #72440B, shadow #F4F1E9 at (0, 1) without blur.
    void setBottomTip(const std::string& text);

private:
    GXPageServices services_;
    std::unique_ptr<GXJHPropsGiftsViewModel> viewModel_;
    std::shared_ptr<platform::ui::Label> nosetLabel_;
    std::shared_ptr<platform::ui::Label> bottomTipLabel_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Label> ruleLabel_;
    std::shared_ptr<platform::ui::Button> dayGiftImage_;
    std::uint64_t binding_ = 0;
};

}  // namespace gx
