// The privilege gift page of menus 3, 4 and 5: one tier of the menu at a time (the window's tier
// sub-menu picks it) with its threshold, the accumulated charge, its props as a grid of tiles and
// the buttons its state allows. Menus 3 and 5 claim reached tiers; menu 4 sells sponsor tiers and
// counts down to their refresh.
#pragma once

#include "sdk/gx/pages/base_page_cell.h"
#include "sdk/gx/pages/gifts_content_table.h"

#include "platform/ui/collection_view.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gx {

// "倒计时：" with days, hours and minutes where not zero, else the seconds ("倒计时：45秒").
std::string privilegeCountdownText(double seconds);
// The text of "openRecharge" in the property list as a format prints it ("1" for 1, true or "1";
// "(null)" when the file or key is missing).
std::string openRechargeText(const std::filesystem::path& propertyList);

// What the landscape and portrait privilege pages share.
// The integer value of a menu id as a number format reads it.
std::int64_t privilegeMenuClass(const std::string& menuId);
// "/getprop/privilege", "/getprop/privilege4" or "/getprop/privilege5" for menus 3, 4 and 5; "" else.
std::string_view privilegeClaimPath(std::int64_t menuClass);
// "(累计充值%@元领取)" in "FZLanTingKanHei-R-GBK" and #55353D with the amount in #E12957.
platform::ui::AttributedString privilegeThresholdText(std::string_view amount, double fontSize);
// A tier button shown with its look: tappable on the normal art with an outlined title, or not.
void setPrivilegeButton(platform::ui::Button& button, platform::ui::ImageLibrary& images, bool enabled, bool outlined,
                        std::string_view title, double fontSize);
// A claim tier of menus 3 and 5: claimed, open to claim, or not reached.
enum class PrivilegeClaim { Claimed, Claimable, Locked };
PrivilegeClaim privilegeClaimState(const List& tier);
// A sponsor tier of menu 4: claimed, free to claim (open), claim after purchase, or for sale.
enum class SponsorState { Claimed, FreeClaim, BoughtClaim, ForSale };
SponsorState sponsorState(const List& tier);
// The countdown key of a sponsor tier: menu id, "-", title and id.
std::string sponsorCountdownKey(const std::string& menuId, const List& tier);
// Starts or restarts the countdown of every tier neither open nor claimed whose clamped refresh
// time is above 0, with `tick(i)` as tier i's progress. Returns the key started last, "" for none.
std::string startSponsorCountdowns(Countdown& countdown, const std::string& menuId, const std::vector<List>& tiers,
                                   const std::function<Countdown::Progress(std::size_t)>& tick,
                                   const Countdown::Finish& finish);
// Claims the tier on the menu's path through `viewModel`; a success shows "领取成功" and calls
// `claimed`. False, and no request, for a menu without a claim path.
bool claimPrivilegeTier(const GXPageServices& services, GXJHPropsGiftsViewModel& viewModel, const std::string& menuId,
                        const List& tier, const SuperRoleModel& role, std::function<void()> claimed);

class GXJHPrivilegeCell : public GXRightViewCell {
public:
    static constexpr std::string_view kKind = "GXJHPrivilegeCell";

    // `propertyList` is the app's GXJHPLIST, read again at every claim-tier binding.
    GXJHPrivilegeCell(const GXPageServices& services, std::filesystem::path propertyList);
    std::string_view kind() const override { return kKind; }

    // Sets every control for the menu and the tier at the index; an index outside the tiers
    // selects the first.
    void binDataWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex) override;
    void dayGiftImageClick() override;

    void getBtnClick();
    void buybtnClick();
    void ChargebtnClick();

    // The tier shown (after clamping).
    int currentindex() const { return currentindex_; }
    const std::string& timeKey() const { return timeKey_; }

    platform::ui::Label& subtitleLabel() const { return *subtitleLabel_; }
    platform::ui::ImageView& contentBg() const { return *contentBg_; }
    platform::ui::CollectionView& collectionView() const { return *collectionView_; }
    platform::ui::ImageView& moneyBg() const { return *moneyBg_; }
    platform::ui::Label& moneyLabel() const { return *moneyLabel_; }
    platform::ui::Button& getBtn() const { return *getBtn_; }
    platform::ui::Button& chargeBtn() const { return *chargeBtn_; }
    platform::ui::Button& buyBtn() const { return *buyBtn_; }
    platform::ui::Label& countLabel() const { return *countLabel_; }

    void describe(nlohmann::json& out) const override;

private:
    void drawIt();
    void resetControls();
    void VIPGiftLogic(const List& tier);
    void sponsorLogic(const List& tier);
    void setButton(platform::ui::Button& button, bool enabled, bool outlined, std::string_view title);
    const List* selectedTier() const;

    std::filesystem::path propertyList_;
    GXJHPropsModel propsmodel_;
    int currentindex_ = 0;
    // Bindings so far: a countdown of an earlier binding writes nothing.
    std::uint64_t binding_ = 0;
    std::string timeKey_;
    std::vector<Items> dataArrM_;
    std::shared_ptr<platform::ui::Label> subtitleLabel_;
    std::shared_ptr<platform::ui::ImageView> contentBg_;
    std::shared_ptr<platform::ui::CollectionView> collectionView_;
    std::shared_ptr<platform::ui::ImageView> moneyBg_;
    std::shared_ptr<platform::ui::Label> moneyLabel_;
    std::shared_ptr<platform::ui::Button> getBtn_;
    std::shared_ptr<platform::ui::Button> chargeBtn_;
    std::shared_ptr<platform::ui::Button> buyBtn_;
    std::shared_ptr<platform::ui::Label> countLabel_;
};

// Menus 3, 4 and 5 show the privilege page.
void addPrivilegePages(GiftPageTable& pages, std::filesystem::path propertyList);

}  // namespace gx
