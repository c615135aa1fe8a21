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

// The screen: the game's last picture where it lies (black where it leaves the screen bare, and
// all black without a game), with the picture (straight alpha) blended over it as GL blends the
// windows over a game frame.
platform::GLFrame composeFrame(const ui::Screen& screen, const platform::GLFrame* game, const ui::OverlayPicture* picture) {
    const double scale = std::isfinite(screen.scale) && screen.scale > 0 ? screen.scale : 1;
    platform::GLFrame frame;
    frame.width = pixelSide(screen.bounds.size.width, scale);
    frame.height = pixelSide(screen.bounds.size.height, scale);
    const size_t rowBytes = static_cast<size_t>(frame.width) * 4;
    frame.rgba.assign(rowBytes * static_cast<size_t>(frame.height), 0);
    for (size_t at = 3; at < frame.rgba.size(); at += 4) frame.rgba[at] = 255;
    if (game && game->width > 0 && game->height > 0 &&
        game->rgba.size() == static_cast<size_t>(game->width) * static_cast<size_t>(game->height) * 4) {
        // A screen turned since the game drew shows the part of its picture that still fits.
        const size_t columns = static_cast<size_t>(std::min(game->width, frame.width)) * 4;
        for (int y = 0; y < std::min(game->height, frame.height); ++y)
            std::copy_n(game->rgba.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * static_cast<size_t>(game->width) * 4),
                        columns, frame.rgba.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * rowBytes));
    }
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
            uint8_t* to = &frame.rgba[static_cast<size_t>(fy) * rowBytes + static_cast<size_t>(fx) * 4];
            const int alpha = from[3];
            for (int c = 0; c < 3; ++c) to[c] = static_cast<uint8_t>((from[c] * alpha + to[c] * (255 - alpha) + 127) / 255);
            to[3] = static_cast<uint8_t>(alpha + (to[3] * (255 - alpha) + 127) / 255);
        }
    }
    return frame;
}

}  // namespace

WindowPresenter::WindowPresenter(ui::WindowStack& windows, std::shared_ptr<platform::FrameSink> sink,
                                 platform::FontLibrary& fonts, ui::ImageLibrary& images)
    : windows_(windows), sink_(std::move(sink)), own_(windows, fonts, images) {
    if (!sink_) return;
    sink_->setKeepGameFrames(true);
    keptFrames_ = sink_->keepsFrames();
}

bool WindowPresenter::afterStep(PlayerOverlay* overlay) {
    if (!sink_) return false;
    ui::OverlayCompositor& compositor = overlay ? overlay->compositor() : own_;
    // A sink that begins to keep frames is owed the screen as it is, game frame or not.
    const bool beganKeeping = sink_->keepsFrames() && !keptFrames_;
    keptFrames_ = sink_->keepsFrames();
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
    if (!changed && !beganKeeping) return false;
    // A sink that keeps no frame drops it unseen: only the count is needed then.
    // While the game lives its last picture stays under the windows: a game that drew once (under
    // the login windows, say) is still there when they go.
    // Its picture is read back from the GPU only here, for a frame composed without GL.
    if (!sink_->keepsFrames()) {
        sink_->present(platform::GLFrame{});
    } else {
        sink_->present(composeFrame(windows_.screen(), overlay ? &overlay->gameFrame() : nullptr, picture));
    }
    seenPresents_ = sink_->presentCount();
    shownBy_ = &compositor;
    shownVersion_ = compositor.version();
    shownPicture_ = picture != nullptr;
    return true;
}

}  // namespace larch
