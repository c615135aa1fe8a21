// The sponsor VIP page (menu 14), landscape: up to four prop entries as tiles side by side, each
// with its name, picture, tag, the rewards of its activation and its daily rewards, and one action
// area (pay to activate beside a greyed free activation with its countdown, claim, or claimed).
// Claims go to "/getprop/supportpower"; a paid activation is event 6 with the entry.
#pragma once

#include "sdk/gx/core/store_models.h"
#include "sdk/gx/store/store_base_cell.h"

#include "platform/ui/scroll_view.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gx {

// The views and binding of one sponsor entry, shared by the landscape tile and the portrait row:
// the same steps with the geometry, type sizes and art of the orientation.
class GXSponsorEntryParts {
public:
    using EntryBlock = std::function<void(const RPList& entry)>;

    // Builds the parts into `host` at the scale of the orientation; ids start with `idPrefix`.
    GXSponsorEntryParts(const GXPageServices& services, bool portrait, platform::ui::View& host,
                        const std::string& idPrefix);
    GXSponsorEntryParts(const GXSponsorEntryParts&) = delete;
    GXSponsorEntryParts& operator=(const GXSponsorEntryParts&) = delete;

    // Shows the entry and starts its "14-" countdown when it waits for its free activation, or
    // cancels that key. The label shows only the ticks of the key of the entry bound last; a
    // countdown started for an earlier entry still reports its end.
    void setModel(const RPList& entry);
    // Claim when activated or bought, else the paid activation; nothing without the block.
    void stateBtnClick();

    void setEventHandlerBlock(GXEventHandler handler) { state_->handler = std::move(handler); }
    void setEventpropsBlock(EntryBlock block) { eventpropsBlock_ = std::move(block); }
    void setEventbuypropsBlock(EntryBlock block) { eventbuypropsBlock_ = std::move(block); }

    const RPList& model() const { return model_; }
    const std::string& timeKey() const { return state_->timeKey; }
    platform::ui::ImageView& descBg() const { return *descBg_; }
    platform::ui::ImageView* propsNameBg() const { return propsNameBg_.get(); }
    platform::ui::ImageView* propsImgBg() const { return propsImgBg_.get(); }
    platform::ui::Label& propsName() const { return *propsName_; }
    platform::ui::ImageView& propsImg() const { return *propsImg_; }
    platform::ui::Label& ruleContent() const { return *ruleContent_; }
    platform::ui::ScrollView& scrollView() const { return *scrollView_; }
    platform::ui::Label& getnowTitle() const { return *getnowTitle_; }
    platform::ui::Label& getnowDesc() const { return *getnowDesc_; }
    platform::ui::Label& getdayTitle() const { return *getdayTitle_; }
    platform::ui::Label& getdayDesc() const { return *getdayDesc_; }
    platform::ui::Label& countLabel() const { return *countLabel_; }
    platform::ui::Button& stateBtn() const { return *stateBtn_; }
    platform::ui::Button& disableBtn() const { return *disableBtn_; }

private:
    // What the countdown's callbacks may still reach once the parts are gone.
    struct State {
        std::string timeKey;
        GXEventHandler handler;
        std::weak_ptr<platform::ui::Label> countLabel;
    };

    double S(double x) const { return portrait_ ? services_.kit.P(x) : services_.kit.L(x); }
    void startCountdown(const RPList& entry);
    // One reward list into its title and description; false when the list is empty.
    bool showRewards(platform::ui::Label& title, platform::ui::Label& desc, const char* heading,
                     const std::vector<Items>& items, double x, double y);
    void showActions(const RPList& entry);
    platform::ui::AttributedString stateTitle(const std::string& text) const;

    GXPageServices services_;
    bool portrait_;
    RPList model_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    EntryBlock eventpropsBlock_;
    EntryBlock eventbuypropsBlock_;
    std::shared_ptr<platform::ui::ImageView> descBg_;
    std::shared_ptr<platform::ui::ImageView> propsNameBg_;
    std::shared_ptr<platform::ui::ImageView> propsImgBg_;
    std::shared_ptr<platform::ui::Label> propsName_;
    std::shared_ptr<platform::ui::ImageView> propsImg_;
    std::shared_ptr<platform::ui::Label> ruleContent_;
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
    std::shared_ptr<platform::ui::Label> getnowTitle_;
    std::shared_ptr<platform::ui::Label> getnowDesc_;
    std::shared_ptr<platform::ui::Label> getdayTitle_;
    std::shared_ptr<platform::ui::Label> getdayDesc_;
    std::shared_ptr<platform::ui::Label> countLabel_;
    std::shared_ptr<platform::ui::Button> stateBtn_;
    std::shared_ptr<platform::ui::Button> disableBtn_;
};

// One landscape tile, 108 by 226.
class GXSponsorItemsView : public platform::ui::View {
public:
    static constexpr std::string_view kKind = "GXSponsorItemsView";

    GXSponsorItemsView(const GXPageServices& services, const std::string& idPrefix);
    std::string_view kind() const override { return kKind; }

    void setModel(const RPList& entry) { parts().setModel(entry); }
    void stateBtnClick() { parts().stateBtnClick(); }
    GXSponsorEntryParts& parts() const { return *parts_; }

    void describe(nlohmann::json& out) const override;

private:
    std::unique_ptr<GXSponsorEntryParts> parts_;
};

class GXSponsorVIPPropsCell : public GXPropsRightBaseCell {
public:
    static constexpr std::string_view kKind = "GXSponsorVIPPropsCell";
    static constexpr const char* kMenu = "14";
    static constexpr std::size_t kTiles = 4;

    explicit GXSponsorVIPPropsCell(const GXPageServices& services);
    std::string_view kind() const override { return kKind; }

    // Acts only for menu "14".
    void binDataWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex) override;
    void dayGiftImageClick() override;
    // An activated or bought entry's claim of today's rewards.
    void claim(const RPList& entry);

    const GXResourcesPropsModel& model() const { return model_; }
    platform::ui::ScrollView& scrollView() const { return *scrollView_; }
    platform::ui::Label& ruleContent() const { return *ruleContent_; }
    const std::vector<std::shared_ptr<GXSponsorItemsView>>& welfarecellArray() const { return welfarecellArray_; }

private:
    void drawIt();

    GXResourcesPropsModel model_;
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
    std::shared_ptr<platform::ui::Label> ruleContent_;
    std::vector<std::shared_ptr<GXSponsorItemsView>> welfarecellArray_;
};

}  // namespace gx
