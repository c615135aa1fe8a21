// The reward pop-up shown after a claim succeeds: "the rewards were sent by in-game mail" over a
// row of prop tiles, a close and a confirm button, above a cover over the key window.
#pragma once

#include "sdk/gx/core/menu_models.h"
#include "sdk/gx/views/view_kit.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

#include <functional>
#include <memory>
#include <span>

namespace gx {

class GXCommonGiftView : public platform::ui::View {
public:
    static constexpr std::string_view kKind = "GXCommonGiftView";
    static constexpr const char* kMessage = "恭喜获得丰厚奖励, 请前往邮件查收。";

    // Builds its parts for the orientation now.
    explicit GXCommonGiftView(const GXViewKit& kit);
    std::string_view kind() const override { return kKind; }

    // One tile per item, in order, on a 60-unit pitch; more than five scroll sideways.
    void binData(std::span<const Items> items);
    // Puts a new cover and the pop-up, centred, into the key window; nothing without one.
    void show();
    // Removes the cover, the close button and the pop-up on the loop's next turn.
    void dissmiss();
    // The confirm button: schedules the close, then calls the close block at once, while the
    // pop-up is still up.
    void toLimitBuyViewClick();
    void setCloseBlock(std::function<void()> block) { closeBlock_ = std::move(block); }

    platform::ui::Button* coverView() const { return coverView_.get(); }
    platform::ui::Button& closeBtn() const { return *closeBtn_; }
    platform::ui::ImageView& backBg() const { return *backBg_; }
    platform::ui::View& contentBg() const { return *contentBg_; }
    platform::ui::Label& content() const { return *content_; }
    platform::ui::ScrollView& scrollView() const { return *scrollView_; }
    platform::ui::Button& sureBtn() const { return *sureBtn_; }

private:
    GXViewKit kit_;
    std::function<void()> closeBlock_;
    std::shared_ptr<platform::ui::Button> coverView_;
    std::shared_ptr<platform::ui::Button> closeBtn_;
    std::shared_ptr<platform::ui::ImageView> backBg_;
    std::shared_ptr<platform::ui::View> contentBg_;
    std::shared_ptr<platform::ui::Label> content_;
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
    std::shared_ptr<platform::ui::Button> sureBtn_;
};

}  // namespace gx
