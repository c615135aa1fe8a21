// The voucher notice: art only (frame, title, voucher) and a close button, over a cover on the
// key window.
#pragma once

#include "sdk/gx/views/boot_pop_view.h"
#include "sdk/gx/views/view_kit.h"

#include "platform/ui/image_view.h"

#include <functional>

namespace gx {

// The voucher pop-ups' shell: built in the orientation of their making, laid on the key window.
class GXVoucherPopup : public BootPopView {
protected:
    GXVoucherPopup(const GXViewKit& kit, std::string idPrefix)
        : BootPopView(kit.loop, kit.screen(), std::move(idPrefix)), kit_(kit) {}
    // Cover (in `coverColour`) and pop-up on the key window, the pop-up `size` big and centred;
    // false without a key window.
    bool showOnKeyWindow(platform::ui::Size size, const platform::ui::Color& coverColour);
    // The close button, calling `dissmiss`, which also removes it.
    std::shared_ptr<platform::ui::Button> makeCloseButton(const platform::ui::Rect& frame);
    GXViewKit kit_;
};

class GXVoucherPopView : public GXVoucherPopup {
public:
    static constexpr std::string_view kKind = "GXVoucherPopView";
    explicit GXVoucherPopView(const GXViewKit& kit);
    std::string_view kind() const override { return kKind; }

    // Cover and notice, centred, on the key window; nothing without one.
    void show();
    // Held for an opener; the notice never calls it.
    std::function<void()> closeBlock;

    platform::ui::Button& closeBtn() const { return *closeBtn_; }
    platform::ui::ImageView& backBg() const { return *backBg_; }
    platform::ui::ImageView& titleBg() const { return *titleBg_; }
    platform::ui::ImageView& contentBg() const { return *contentBg_; }

private:
    std::shared_ptr<platform::ui::Button> closeBtn_;
    std::shared_ptr<platform::ui::ImageView> backBg_;
    std::shared_ptr<platform::ui::ImageView> titleBg_;
    std::shared_ptr<platform::ui::ImageView> contentBg_;
};

// The popups' art, its frame in design units and its test id.
std::shared_ptr<platform::ui::ImageView> popupArt(const GXViewKit& kit, std::string_view name,
                                                  const platform::ui::Rect& frame, std::string id);


}  // namespace gx
