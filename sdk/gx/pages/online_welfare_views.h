// The online-welfare grid's parts: a header column (GXOWMenuView, shared with the portrait page),
// a grid row (GXOWChildCell) of five reward slots and a one-key claim, and the row's slot table.
#pragma once

#include "sdk/gx/core/menu_models.h"
#include "sdk/gx/pages/gift_page_parts.h"
#include "sdk/gx/views/prop_buttons.h"
#include "sdk/gx/views/view_kit.h"

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gx {

inline constexpr int kOnlineSlots = 5;

// What a row shows: the rules with an item, five at most, each with its own claimed mark; and
// whether some reached reward is not claimed yet.
struct OnlineRowSlots {
    struct Slot {
        const OTItems* item;
        bool claimed;
    };
    std::vector<Slot> slots;
    bool claimable = false;
};
OnlineRowSlots onlineRowSlots(const OTMenu_InfoList& row);
// The online seconds as whole minutes, kept within a year of seconds.
std::string onlineMinutesText(std::string_view seconds);

class GXOWMenuView : public platform::ui::View {
public:
    static constexpr std::string_view kKind = "GXOWMenuView";
    explicit GXOWMenuView(const GXViewKit& kit);
    std::string_view kind() const override { return kKind; }

    // Font by the orientation now; divider and label placed in the bounds.
    void layoutSubviews() override;
    void describe(nlohmann::json& out) const override;

    platform::ui::Label& menuLabel() const { return *menuLabel_; }
    platform::ui::View& marginBg() const { return *marginBg_; }

private:
    GXViewKit kit_;
    std::shared_ptr<platform::ui::View> marginBg_;
    std::shared_ptr<platform::ui::Label> menuLabel_;
};

class GXOWChildCell : public platform::ui::TableViewCell {
public:
    static constexpr std::string_view kKind = "GXOWChildCell";
    using EventHandler = std::function<void(int type, const nlohmann::json& data)>;

    GXOWChildCell(const GXViewKit& kit, std::string reuseIdentifier = {});
    std::string_view kind() const override { return kKind; }
    bool portrait() const { return portrait_; }

    void binData(std::shared_ptr<const OTMenu_InfoList> row);
    // GXSubviewEventOnlineClaim with {"good_id": tid}.
    void getBtnClick();
    void clickFixedBtn(const GXJHPropsButton& slot);

    void setEventHandlerBlock(EventHandler handler) { eventHandler_ = std::move(handler); }
    // The tooltip's host: the view holding the content table, or the portrait window.
    void setTipHost(std::function<platform::ui::View*()> host) { tipHost_ = std::move(host); }

    const std::shared_ptr<const OTMenu_InfoList>& listmodel() const { return row_; }
    platform::ui::View& contentBg() const { return *contentBg_; }
    platform::ui::Label& titleLabel() const { return *titleLabel_; }
    platform::ui::Button& getBtn() const { return *getBtn_; }
    GXJHPropsButton& slot(int i) const { return *slots_[static_cast<size_t>(i)]; }
    platform::ui::View& divider(int i) const { return *dividers_[static_cast<size_t>(i)]; }

    void describe(nlohmann::json& out) const override;

protected:
    // The portrait row (GXPorOWChildCell): its own geometry, art and tooltip placement.
    GXOWChildCell(const GXViewKit& kit, std::string reuseIdentifier, bool portrait);

private:
    GXViewKit kit_;
    bool portrait_;
    std::shared_ptr<const OTMenu_InfoList> row_;
    EventHandler eventHandler_;
    std::function<platform::ui::View*()> tipHost_;
    std::shared_ptr<platform::ui::View> contentBg_;
    std::shared_ptr<platform::ui::View> titleBg_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Button> getBtn_;
    std::vector<std::shared_ptr<GXJHPropsButton>> slots_;
    std::vector<std::shared_ptr<platform::ui::View>> dividers_;
};

}  // namespace gx
