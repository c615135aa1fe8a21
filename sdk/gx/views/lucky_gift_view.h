// The lucky-gift prompt: a gift picture holding its claim button, over a cover. The claim button
// is the only way out; it runs the creator's block first, then closes.
#pragma once

#include "sdk/gx/views/boot_pop_view.h"

#include "platform/ui/image_library.h"
#include "platform/ui/image_view.h"

#include <functional>

namespace gx {

class GXJHLuckyGiftView : public BootPopView {
public:
    static constexpr std::string_view kKind = "GXJHLuckyGiftView";

    // Lays the picture and the button out by the picture's own shape and the screen's orientation.
    GXJHLuckyGiftView(platform::RunLoop& loop, platform::ui::ImageLibrary& images, const platform::ui::Screen& screen);
    std::string_view kind() const override { return kKind; }

    void setCloseBlock(std::function<void()> block) { closeBlock_ = std::move(block); }
    // Adds the cover to the host window and the view centred on it.
    void show(platform::ui::View& host);
    void luckyGiftBtnClick();

    const platform::ui::ImageView& backBg() const { return *backBg_; }
    const platform::ui::Button& getBtn() const { return *getBtn_; }

private:
    std::shared_ptr<platform::ui::ImageView> backBg_;
    std::shared_ptr<platform::ui::Button> getBtn_;
    std::function<void()> closeBlock_;
};

}  // namespace gx
