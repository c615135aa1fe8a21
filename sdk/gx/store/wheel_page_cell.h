// What the welfare and super turntable pages share in both orientations: the ring with its hub, the
// ornament, the key plate with the draw count, the title and rule panel, the two draw buttons, the
// draws with their spin, refresh and result pop-up, and the hub's tooltip. The orientation's base
// cell gives the scale, the role and the places; the rest is one piece of code.
#pragma once

#include "sdk/gx/store/portrait_store_base_cell.h"
#include "sdk/gx/store/store_base_cell.h"
#include "sdk/gx/store/turntable_wheel.h"

#include "platform/ui/text_view.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace gx {

// Where the two pages differ in their shared parts.
struct WheelPageLook {
    const char* idPrefix;    // "gx.welfare", "gx.super"
    const char* ringArt;
    const char* hubArt;
    double panelOffset;      // landscape: the panel's left edge, left of the ring's right edge
    platform::ui::Point hub; // in the ring
    platform::ui::Size ruleSize;  // landscape: the rule text after binding
    const char* drawPath;
    WheelParams wheel;
};

template <class Base>
class GXWheelPage : public Base {
public:
    static constexpr bool kPortrait = std::is_base_of_v<GXPorContentMallCell, Base>;

    GXWheelPage(const GXPageServices& services, std::string kind, WheelPageLook look);
    ~GXWheelPage() override;

    void lotteryOneBtnClick();
    void lotteryFiveBtnClick();
    void tapCenterImg();

    TurntableWheel& wheel() const { return *wheel_; }
    const std::vector<Items>& tempGiftArray() const { return tempGiftArray_; }

    platform::ui::ImageView& turnableBg() const { return *turnableBg_; }
    platform::ui::ImageView& floatImg() const { return *floatImg_; }
    platform::ui::ImageView& welfareNumsBg() const { return *welfareNumsBg_; }
    platform::ui::Label& welfareNums() const { return *welfareNums_; }
    platform::ui::ImageView& welfareBg() const { return *welfareBg_; }
    platform::ui::Label& giftTitle() const { return *giftTitle_; }
    platform::ui::TextView& giftContent() const { return *giftContent_; }
    platform::ui::Button& lotteryBtnOne() const { return *lotteryBtnOne_; }
    platform::ui::Button& lotteryBtnfive() const { return *lotteryBtnfive_; }
    platform::ui::ImageView& centerMasking() const { return *centerMasking_; }
    platform::ui::ImageView& centerImg() const { return *centerImg_; }

protected:
    // The parts that come and go with the prize list, beyond the shared ones.
    virtual std::vector<platform::ui::View*> pageParts() const { return {}; }
    // Shows the wheel or the ended notice; false when there are no prizes.
    bool showWheel(bool any);
    // The rule line of the orientation: landscape the top tip with `rule1`, portrait the bottom
    // tip with `rule2`.
    void setRuleLine(const std::string& rule1, const std::string& rule2);
    // The count, the slots (only a list of eight), the panel's title and rule below its measured
    // height, and the hub's prize for its tooltip.
    void bindWheel(std::int64_t count, std::span<const Items> items, const std::string& title,
                   const std::string& rule, const std::optional<Items>& hubItem);
    // A length in the orientation's design units.
    double D(double x) const;
    const SuperRoleModel& role() const;
    // The menu id the draws and refreshes carry.
    std::string menuId_;

private:
    void drawIt();
    void draw(const char* turns, int stopTime);
    void setDrawButtonsLive(bool live);
    void stopSpin();

    WheelPageLook look_;
    std::unique_ptr<TurntableWheel> wheel_;
    std::vector<Items> tempGiftArray_;
    std::optional<Items> hubItem_;
    std::shared_ptr<platform::ui::ImageView> turnableBg_;
    std::shared_ptr<platform::ui::ImageView> floatImg_;
    std::shared_ptr<platform::ui::ImageView> welfareNumsBg_;
    std::shared_ptr<platform::ui::Label> welfareNums_;
    std::shared_ptr<platform::ui::ImageView> welfareBg_;
    std::shared_ptr<platform::ui::Label> giftTitle_;
    std::shared_ptr<platform::ui::TextView> giftContent_;
    std::shared_ptr<platform::ui::Button> lotteryBtnfive_;
    std::shared_ptr<platform::ui::Button> lotteryBtnOne_;
    std::shared_ptr<platform::ui::ImageView> centerMasking_;
    std::shared_ptr<platform::ui::ImageView> centerPropsBg_;
    std::shared_ptr<platform::ui::ImageView> centerImg_;
};

extern template class GXWheelPage<GXPropsRightBaseCell>;
extern template class GXWheelPage<GXPorContentMallCell>;
using GXWheelPageCell = GXWheelPage<GXPropsRightBaseCell>;
using GXPorWheelPageCell = GXWheelPage<GXPorContentMallCell>;

}  // namespace gx
