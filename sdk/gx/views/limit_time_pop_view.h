// The daily limited-time prompt: its pictures, a "立即前往" button that closes the prompt before its
// block, and a label counting down the five seconds after which the prompt closes by itself.
#pragma once

#include "sdk/gx/core/countdown.h"
#include "sdk/gx/views/boot_pop_view.h"

#include "platform/ui/image_library.h"
#include "platform/ui/label.h"

#include <functional>

namespace gx {

inline constexpr const char* kLimitTimePopCloseKey = "LimitTimePopClose";

class GXJHLimitTimePopView : public BootPopView {
public:
    static constexpr std::string_view kKind = "GXJHLimitTimePopView";

    // `countdown` outlives the prompt.
    GXJHLimitTimePopView(platform::RunLoop& loop, platform::ui::ImageLibrary& images, const platform::ui::Screen& screen,
                         Countdown& countdown);
    std::string_view kind() const override { return kKind; }

    void setViewBlock(std::function<void()> block) { viewBlock_ = std::move(block); }
    // Adds the cover and the prompt to the host window and starts the five-second close.
    void show(platform::ui::View& host);
    void toLimitTimeBtnClick();

    const platform::ui::Label& countLabel() const { return *countLabel_; }

private:
    Countdown& countdown_;
    std::shared_ptr<platform::ui::Label> countLabel_;
    std::function<void()> viewBlock_;
};

}  // namespace gx
