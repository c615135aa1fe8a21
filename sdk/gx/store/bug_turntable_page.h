// The bug turntable (menu 15) in both orientations: eight prizes around a rare centre prize, the
// draws left, a panel of rule rows that claim draws, and one draw button; a draw spins fast, lists
// each prize once per unit won, and closing its pop-up runs the mail bar. The orientation's base
// cell gives the scale, the role and the places; the rest is one piece of code.
#pragma once

#include "sdk/gx/core/event_handle_view_model.h"
#include "sdk/gx/core/store_models.h"
#include "sdk/gx/store/portrait_store_base_cell.h"
#include "sdk/gx/store/store_base_cell.h"
#include "sdk/gx/store/turntable_gift_view.h"
#include "sdk/gx/store/turntable_wheel.h"

#include "platform/ui/animation.h"
#include "platform/ui/scroll_view.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace gx {

inline constexpr std::size_t kMaxBugEntries = 500;
inline constexpr const char* kBugMenu = "15";

// One entry of amount 1 per unit won, in reply order; records below 1 are dropped. Past `cap`
// entries the list is cut: the last entry keeps what was left of its record as its amount, and
// `log` hears how many units were not listed.
std::vector<Items> expandBugPrizes(std::span<const Items> items, std::size_t cap,
                                   const std::function<void(std::string_view)>& log);

// One rule row: its text and its claim button.
class GXBugDescView : public platform::ui::View {
public:
    static constexpr std::string_view kKind = "GXBugDescView";
    GXBugDescView(const GXViewKit& kit, const MallClient& client);
    std::string_view kind() const override { return kKind; }

    void setUserInfo(SuperRoleModel role) { userInfo_ = std::move(role); }
    void setRule(const BTRules& rule);
    void setEventHandlerBlock(GXEventHandler handler) { eventHandler_ = std::move(handler); }
    // Every tap claims; the server decides.
    void getBtnClick();

    platform::ui::Label& desc() const { return *desc_; }
    platform::ui::Button& getBtn() const { return *getBtn_; }

private:
    GXViewKit kit_;
    GXEventHandleViewModel handleModel_;
    SuperRoleModel userInfo_;
    BTRules rule_;
    GXEventHandler eventHandler_;
    std::shared_ptr<platform::ui::Label> desc_;
    std::shared_ptr<platform::ui::Button> getBtn_;
};

template <class Base>
class GXBugTurnTable : public Base {
public:
    static constexpr bool kPortrait = std::is_base_of_v<GXPorContentMallCell, Base>;
    static constexpr const char* kMenu = kBugMenu;
    static constexpr int kMailRuns = 3;

    GXBugTurnTable(const GXPageServices& services, std::string kind);

    void binDataWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex) override;
    void lotteryBtnClick();
    void loadlotteryActionData();
    void animationMail(int runs);
    void tapCenterImg();

    TurntableWheel& wheel() const { return *wheel_; }
    const std::vector<Items>& tempGiftArray() const { return tempGiftArray_; }
    const std::shared_ptr<GXTurnTableGiftView>& popView() const { return popView_; }
    platform::ui::ImageView& turnableBg() const { return *turnableBg_; }
    platform::ui::ImageView& centerImg() const { return *centerImg_; }
    platform::ui::ImageView& welfareNumsBg() const { return *welfareNumsBg_; }
    platform::ui::Label& welfareNums() const { return *welfareNums_; }
    platform::ui::Button& lotteryBtn() const { return *lotteryBtn_; }
    platform::ui::ImageView& buggiftBg() const { return *buggiftBg_; }
    platform::ui::Label& bugGiftTitle() const { return *bugGiftTitle_; }
    platform::ui::ScrollView& scrollView() const { return *scrollView_; }
    platform::ui::Label& bugGiftTips() const { return *bugGiftTips_; }
    platform::ui::ImageView& mailBg() const { return *mailBg_; }
    platform::ui::ImageView& progressBg() const { return *progressBg_; }
    platform::ui::Label& mailTips() const { return *mailTips_; }
    // Shown in landscape only; portrait keeps it out of the view tree.
    platform::ui::Label& topTipRuleLabel() const { return *topTipRuleLabel_; }

private:
    void drawIt();
    void setDrawLive(bool live);
    void stopSpin();
    void rebuildRules(const std::vector<BTRules>& rules);
    // A length in the orientation's design units.
    double D(double x) const;
    const SuperRoleModel& role() const;

    GXBugTurnTableModel model_;
    platform::ui::Animator animator_;
    std::unique_ptr<TurntableWheel> wheel_;
    std::vector<Items> tempGiftArray_;
    std::optional<Items> rare_;
    std::shared_ptr<GXTurnTableGiftView> popView_;
    std::shared_ptr<platform::ui::ImageView> turnableBg_;
    std::shared_ptr<platform::ui::ImageView> centerMasking_;
    std::shared_ptr<platform::ui::ImageView> centerPropsBg_;
    std::shared_ptr<platform::ui::ImageView> centerImg_;
    std::shared_ptr<platform::ui::ImageView> welfareNumsBg_;
    std::shared_ptr<platform::ui::Label> welfareNums_;
    std::shared_ptr<platform::ui::Button> lotteryBtn_;
    std::shared_ptr<platform::ui::ImageView> buggiftBg_;
    std::shared_ptr<platform::ui::Label> bugGiftTitle_;
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
    std::shared_ptr<platform::ui::Label> bugGiftTips_;
    std::shared_ptr<platform::ui::ImageView> mailBg_;
    std::shared_ptr<platform::ui::ImageView> progressBg_;
    std::shared_ptr<platform::ui::Label> mailTips_;
    std::shared_ptr<platform::ui::Label> topTipRuleLabel_;
};

extern template class GXBugTurnTable<GXPropsRightBaseCell>;
extern template class GXBugTurnTable<GXPorContentMallCell>;

class GXBugTurnTableCell : public GXBugTurnTable<GXPropsRightBaseCell> {
public:
    static constexpr std::string_view kKind = "GXBugTurnTableCell";

    explicit GXBugTurnTableCell(const GXPageServices& services) : GXBugTurnTable(services, std::string(kKind)) {}
    std::string_view kind() const override { return kKind; }
};

}  // namespace gx
