// The resource cabinet (menu 11), landscape: up to four entries in a 2 by 2 grid of slots and the
// selected entry's panel with its name, picture, rule, the rewards it gives at once and every
// day, and its buttons: pay to activate beside the passive free activation and its countdown,
// claim ("一键领取" to "/getprop/infinite"), or claimed.
#pragma once

#include "sdk/gx/core/store_models.h"
#include "sdk/gx/store/store_base_cell.h"

#include "platform/ui/scroll_view.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gx {

// One slot: the entry's picture, name and price, and the badge of rewards ready to claim.
class GXResourceBtn : public platform::ui::Button {
public:
    static constexpr std::string_view kKind = "GXResourceBtn";

    GXResourceBtn(const GXPageServices& services, const std::string& idPrefix)
        : GXResourceBtn(services, idPrefix, false) {}
    std::string_view kind() const override { return kKind; }

    void setModel(const RPList& entry);
    const RPList& model() const { return model_; }
    // The countdown key of the entry bound last: a tick of another key is not this slot's.
    const std::string& timeKey() const { return timeKey_; }

    platform::ui::ImageView& icon() const { return *icon_; }
    platform::ui::ImageView& propGetImg() const { return *propGetImg_; }
    platform::ui::Label& name() const { return *name_; }
    platform::ui::Label& money() const { return *money_; }

    void describe(nlohmann::json& out) const override;

protected:
    // The portrait slot: its own art, places and attributed texts.
    GXResourceBtn(const GXPageServices& services, const std::string& idPrefix, bool portrait);

private:
    GXViewKit kit_;
    bool portrait_;
    RPList model_;
    std::string timeKey_;
    std::shared_ptr<platform::ui::ImageView> icon_;
    std::shared_ptr<platform::ui::ImageView> propGetImg_;
    std::shared_ptr<platform::ui::Label> name_;
    std::shared_ptr<platform::ui::Label> money_;
};

// The steps both cabinet pages share, each page with its own views and places.
struct CabinetControls {
    platform::ui::Button& state;
    platform::ui::Button& passive;
    platform::ui::Label& count;
};
struct CabinetButtonPlaces {
    platform::ui::Rect single, pay, passive, count;
};
// The action area of the entry by its flags.
void showCabinetButtons(const RPList& entry, const CabinetControls& controls, const CabinetButtonPlaces& at);
// Gives the slots the list's entries (the list fits them) and hides the rest; a selection past
// the new end falls back to the first slot; `select` runs for the selected slot. Keys of entries
// that no longer wait are cancelled; the slots whose entries wait are returned, in order.
std::vector<std::shared_ptr<GXResourceBtn>> bindCabinetSlots(const std::vector<std::shared_ptr<GXResourceBtn>>& slots,
                                                             const std::vector<RPList>& list, Countdown& countdown,
                                                             const std::function<void(GXResourceBtn&)>& select);
// Selects the slot alone and returns its entry; the countdown text goes unless the slot already
// showed that entry.
const RPList& selectCabinetSlot(const std::vector<std::shared_ptr<GXResourceBtn>>& slots, GXResourceBtn& slot,
                                const RPList& selected, platform::ui::Label& countLabel);
// The slot's free-activation countdown: ticks write `countLabel` only while the slot is selected
// and shows that entry; the end calls `ended` with the entry's id.
void startCabinetCountdown(Countdown& countdown, const std::shared_ptr<GXResourceBtn>& slot,
                           std::weak_ptr<platform::ui::Label> countLabel, std::function<void(const std::string& id)> ended);
// By the button's title: "一键领取" claims the selected entry at "/getprop/infinite" (then event 1
// with the menu id), any other title sends event 6 with the entry. `send` must hold the page weakly.
void cabinetStateClick(const platform::ui::Button& state, GXJHPropsGiftsViewModel& viewModel,
                       const GXPageServices& services, const SuperRoleModel& role, const std::string& menuId,
                       const RPList& selected, const GXEventHandler& send);

class GXResourceCabinetCell : public GXPropsRightBaseCell {
public:
    static constexpr std::string_view kKind = "GXResourceCabinetCell";
    static constexpr const char* kMenu = "11";
    static constexpr std::size_t kSlots = 4;

    explicit GXResourceCabinetCell(const GXPageServices& services);
    std::string_view kind() const override { return kKind; }

    // Acts only for menu "11". More entries than slots, or none, show the no-data label.
    void binDataWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex) override;
    void tapResourcePropsView(GXResourceBtn& slot);
    // By the button's title: "一键领取" claims, the price button asks the window to activate.
    void stateBtnClick();
    void dayGiftImageClick() override;

    const GXResourcesPropsModel& model() const { return model_; }
    const RPList& selectmodel() const { return selectmodel_; }
    const std::vector<std::shared_ptr<GXResourceBtn>>& welfarecellArray() const { return welfarecellArray_; }
    const std::vector<std::shared_ptr<GXResourceBtn>>& timecellArray() const { return timecellArray_; }
    platform::ui::ImageView& descBg() const { return *descBg_; }
    platform::ui::Label& ruleContent() const { return *ruleContent_; }
    platform::ui::Label& propsName() const { return *propsName_; }
    platform::ui::ImageView& propsImg() const { return *propsImg_; }
    platform::ui::ScrollView& scrollView() const { return *scrollView_; }
    platform::ui::Label& getnowTitle() const { return *getnowTitle_; }
    platform::ui::Label& getnowDesc() const { return *getnowDesc_; }
    platform::ui::Label& getdayTitle() const { return *getdayTitle_; }
    platform::ui::Label& getdayDesc() const { return *getdayDesc_; }
    platform::ui::Label& countLabel() const { return *countLabel_; }
    platform::ui::Button& stateBtn() const { return *stateBtn_; }
    platform::ui::Button& disableBtn() const { return *disableBtn_; }

private:
    void drawIt();
    void showRewards(const RPList& entry);
    void showButtons(const RPList& entry);

    GXResourcesPropsModel model_;
    RPList selectmodel_;
    std::vector<std::shared_ptr<GXResourceBtn>> welfarecellArray_;
    std::vector<std::shared_ptr<GXResourceBtn>> timecellArray_;
    std::shared_ptr<platform::ui::ImageView> descBg_;
    std::shared_ptr<platform::ui::Label> ruleContent_;
    std::shared_ptr<platform::ui::Label> propsName_;
    std::shared_ptr<platform::ui::ImageView> propsImg_;
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
    std::shared_ptr<platform::ui::Label> getnowTitle_;
    std::shared_ptr<platform::ui::Label> getnowDesc_;
    std::shared_ptr<platform::ui::Label> getdayTitle_;
    std::shared_ptr<platform::ui::Label> getdayDesc_;
    std::shared_ptr<platform::ui::Label> countLabel_;
    std::shared_ptr<platform::ui::Button> stateBtn_;
    std::shared_ptr<platform::ui::Button> disableBtn_;
};

}  // namespace gx
