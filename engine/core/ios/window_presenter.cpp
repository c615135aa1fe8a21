// The toolkit's windows presented alone while the game draws no frame.
#include "engine/core/ios/window_presenter.h"

#include "engine/core/ios/player_overlay.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace larch {
namespace {

namespace ui = platform::ui;

// Pixels of `points` at `scale`, within the renderer's cap.
int pixelSide(double points, double scale) {
    const double pixels = std::ceil(points * scale);
    return std::isfinite(pixels) ? static_cast<int>(std::clamp(pixels, 0.0, double{ui::kMaxRenderSide})) : 0;
}

// The screen in black with the picture (straight alpha) blended over it where it lies.
platform::GLFrame composeFrame(const ui::Screen& screen, const ui::OverlayPicture* picture) {
    const double scale = std::isfinite(screen.scale) && screen.scale > 0 ? screen.scale : 1;
    platform::GLFrame frame;
    frame.width = pixelSide(screen.bounds.size.width, scale);
    frame.height = pixelSide(screen.bounds.size.height, scale);
    frame.rgba.assign(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 4, 0);
    for (size_t at = 3; at < frame.rgba.size(); at += 4) frame.rgba[at] = 255;
    if (!picture) return frame;
    const ui::RgbaPixels& pixels = picture->pixels;
    if (pixels.pixels.size() != static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height) * 4) return frame;
    const auto offset = [scale](double v) {
        const double pixels = std::round(v * scale);
        return std::isfinite(pixels) ? static_cast<long>(std::clamp(pixels, -1e9, 1e9)) : 0L;
    };
    const long left = offset(picture->area.minX() - screen.bounds.minX());
    const long top = offset(picture->area.minY() - screen.bounds.minY());
    for (int y = 0; y < pixels.height; ++y) {
        const long fy = top + y;
        if (fy < 0 || fy >= frame.height) continue;
        for (int x = 0; x < pixels.width; ++x) {
            const long fx = left + x;
            if (fx < 0 || fx >= frame.width) continue;
            const uint8_t* from = &pixels.pixels[(static_cast<size_t>(y) * static_cast<size_t>(pixels.width) + x) * 4];
            uint8_t* to = &frame.rgba[(static_cast<size_t>(fy) * static_cast<size_t>(frame.width) + fx) * 4];
            for (int c = 0; c < 3; ++c) to[c] = static_cast<uint8_t>((from[c] * from[3] + 127) / 255);
        }
    }
    return frame;
}

}  // namespace

WindowPresenter::WindowPresenter(ui::WindowStack& windows, std::shared_ptr<platform::FrameSink> sink,
                                 platform::FontLibrary& fonts, ui::ImageLibrary& images)
    : windows_(windows), sink_(std::move(sink)), own_(windows, fonts, images) {}

bool WindowPresenter::afterStep(PlayerOverlay* overlay) {
    if (!sink_) return false;
    ui::OverlayCompositor& compositor = overlay ? overlay->compositor() : own_;
    if (sink_->presentCount() != seenPresents_) {
        // The game's frame showed the overlay as it drew it then.
        seenPresents_ = sink_->presentCount();
        shownBy_ = &compositor;
        shownVersion_ = compositor.version();
        shownPicture_ = compositor.visible();
        return false;
    }
    if (overlay) overlay->rootViewOverlay().sync();
    const ui::OverlayPicture* picture = compositor.picture();
    const bool changed = picture ? &compositor != shownBy_ || compositor.version() != shownVersion_ || !shownPicture_
                                 : shownPicture_;
    if (!changed) return false;
    // A sink that keeps no frame drops it unseen: only the count is needed then.
    sink_->present(sink_->keepsFrames() ? composeFrame(windows_.screen(), picture) : platform::GLFrame{});
    seenPresents_ = sink_->presentCount();
    shownBy_ = &compositor;
    shownVersion_ = compositor.version();
    shownPicture_ = picture != nullptr;
    return true;
}

}  // namespace larch
