// The welfare turntable (menu 12), landscape: eight prizes around a rare centre prize, the draw
// count by a key, a title with its rules, and "点击单抽" / "点击五连抽", which draw, spin and list
// what was won.
#pragma once

#include "sdk/gx/core/store_models.h"
#include "sdk/gx/pages/gifts_content_table.h"
#include "sdk/gx/store/store_base_cell.h"
#include "sdk/gx/store/turntable_wheel.h"

#include "platform/ui/text_view.h"

#include <memory>
#include <vector>

namespace gx {

class GXWelfareTurnTableCell : public GXPropsRightBaseCell {
public:
    static constexpr std::string_view kKind = "GXWelfareTurnTableCell";
    static constexpr const char* kMenu = "12";

    explicit GXWelfareTurnTableCell(const GXPageServices& services);
    ~GXWelfareTurnTableCell() override;
    std::string_view kind() const override { return kKind; }

    void binDataWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex) override;
    void dayGiftImageClick() override;
    void lotteryOneBtnClick();
    void lotteryFiveBtnClick();
    void tapCenterImg();

    const GXTurnTablePropsModel& model() const { return model_; }
    TurntableWheel& wheel() const { return *wheel_; }
    const std::vector<Items>& tempGiftArray() const { return tempGiftArray_; }

    platform::ui::ImageView& turnableBg() const { return *turnableBg_; }
    platform::ui::ImageView& floatImg() const { return *floatImg_; }
    platform::ui::ImageView& welfareNumsBg() const { return *welfareNumsBg_; }
    platform::ui::Label& welfareNums() const { return *welfareNums_; }
    platform::ui::ImageView& advertBg() const { return *advertBg_; }
    platform::ui::ImageView& welfareBg() const { return *welfareBg_; }
    platform::ui::Label& giftTitle() const { return *giftTitle_; }
    platform::ui::TextView& giftContent() const { return *giftContent_; }
    platform::ui::Button& lotteryBtnOne() const { return *lotteryBtnOne_; }
    platform::ui::Button& lotteryBtnfive() const { return *lotteryBtnfive_; }
    platform::ui::ImageView& centerMasking() const { return *centerMasking_; }
    platform::ui::ImageView& centerImg() const { return *centerImg_; }

private:
    void drawIt();
    void draw(const char* turns, int stopTime);
    void setDrawButtonsLive(bool live);
    void stopSpin();

    GXTurnTablePropsModel model_;
    std::unique_ptr<TurntableWheel> wheel_;
    std::vector<Items> tempGiftArray_;
    std::shared_ptr<platform::ui::ImageView> turnableBg_;
    std::shared_ptr<platform::ui::ImageView> floatImg_;
    std::shared_ptr<platform::ui::ImageView> welfareNumsBg_;
    std::shared_ptr<platform::ui::Label> welfareNums_;
    std::shared_ptr<platform::ui::ImageView> advertBg_;
    std::shared_ptr<platform::ui::ImageView> welfareBg_;
    std::shared_ptr<platform::ui::Label> giftTitle_;
    std::shared_ptr<platform::ui::TextView> giftContent_;
    std::shared_ptr<platform::ui::Button> lotteryBtnfive_;
    std::shared_ptr<platform::ui::Button> lotteryBtnOne_;
    std::shared_ptr<platform::ui::ImageView> centerMasking_;
    std::shared_ptr<platform::ui::ImageView> centerPropsBg_;
    std::shared_ptr<platform::ui::ImageView> centerImg_;
};

// The store's turntable pages by menu class.
void addStorePages(GiftPageTable& pages);

}  // namespace gx
