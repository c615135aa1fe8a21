// The level gift's pop-up: back, title and content pictures, the gift's items as prop tiles laid
// from the strip's right edge leftwards, and a "前往" button that closes the pop-up before its block.
#pragma once

#include "sdk/gx/core/level_models.h"
#include "sdk/gx/views/boot_pop_view.h"

#include "platform/ui/image_library.h"
#include "platform/ui/scroll_view.h"

#include <functional>
#include <span>

namespace gx {

// Makes the tile that shows one item (the prop button); the pop-up places it.
using PropTileMaker = std::function<std::shared_ptr<platform::ui::View>(const Items& item)>;

class GXJHLimitBuyPopView : public BootPopView {
public:
    static constexpr std::string_view kKind = "GXJHLimitBuyPopView";

    GXJHLimitBuyPopView(platform::RunLoop& loop, platform::ui::ImageLibrary& images, const platform::ui::Screen& screen,
                        PropTileMaker makeTile);
    std::string_view kind() const override { return kKind; }

    void setCloseBlock(std::function<void()> block) { closeBlock_ = std::move(block); }
    // Replaces the strip's tiles with one per item.
    void binData(std::span<const GXJHTLFitems> items);
    // Adds the cover to the host window and the view centred on it.
    void show(platform::ui::View& host);
    void toLimitBuyViewClick();

    const platform::ui::ScrollView& scrollView() const { return *scrollView_; }

private:
    PropTileMaker makeTile_;
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
    std::function<void()> closeBlock_;
};

}  // namespace gx
