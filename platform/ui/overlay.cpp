// The overlay's picture, kept until the windows change, and the touch routing above the game.
#include "platform/ui/overlay.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

bool OverlayCompositor::visible() const {
    const auto windows = windows_.frontToBack();
    const PresentationSource* shown = renderer_.presentation();
    return std::any_of(windows.begin(), windows.end(), [shown](const auto& window) {
        // A window fading out still shows until its animation ends.
        const auto presented = shown ? shown->presented(*window) : std::nullopt;
        return !window->hidden() && (presented ? presented->alpha : window->alpha()) > 0;
    });
}

namespace {

// The box of the pixels that are not fully transparent, copied out; empty when there are none.
RgbaPixels cropToPainted(const RgbaPixels& screen, int& left, int& top) {
    int x0 = screen.width, y0 = screen.height, x1 = -1, y1 = -1;
    for (int y = 0; y < screen.height; y++) {
        const uint8_t* row = &screen.pixels[static_cast<size_t>(y) * static_cast<size_t>(screen.width) * 4];
        for (int x = 0; x < screen.width; x++) {
            if (row[static_cast<size_t>(x) * 4 + 3] == 0) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    RgbaPixels out;
    left = top = 0;
    if (x1 < 0) return out;
    left = x0, top = y0;
    out.width = x1 - x0 + 1;
    out.height = y1 - y0 + 1;
    out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    const size_t rowBytes = static_cast<size_t>(out.width) * 4;
    for (int y = 0; y < out.height; y++) {
        const size_t from = (static_cast<size_t>(y0 + y) * static_cast<size_t>(screen.width) + static_cast<size_t>(x0)) * 4;
        std::copy_n(screen.pixels.begin() + static_cast<ptrdiff_t>(from), rowBytes,
                    out.pixels.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * rowBytes));
    }
    return out;
}

// The longest run of rows whose pixels are all fully opaque.
void findOpaqueBand(const RgbaPixels& image, int& top, int& rows) {
    top = rows = 0;
    int runTop = 0;
    for (int y = 0; y < image.height; y++) {
        const uint8_t* row = &image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width) * 4];
        bool opaque = true;
        for (int x = 0; x < image.width && opaque; x++) opaque = row[static_cast<size_t>(x) * 4 + 3] == 255;
        if (!opaque) {
            runTop = y + 1;
            continue;
        }
        if (y + 1 - runTop > rows) top = runTop, rows = y + 1 - runTop;
    }
}

}  // namespace

const OverlayPicture* OverlayCompositor::picture() {
    if (!visible()) return nullptr;
    const Screen& screen = windows_.screen();
    const double scale = std::isfinite(screen.scale) && screen.scale > 0 ? screen.scale : 1;
    const auto side = [scale](double points) {
        const double pixels = std::ceil(points * scale);
        return std::isfinite(pixels) ? static_cast<int>(std::clamp(pixels, 0.0, double{kMaxRenderSide})) : 0;
    };
    const int width = side(screen.bounds.size.width);
    const int height = side(screen.bounds.size.height);
    if (width != screenWidth_ || height != screenHeight_ || windows_.needsDisplay() || version_ == 0) {
        const RgbaPixels whole = renderer_.renderScreen(windows_);
        windows_.clearNeedsDisplay();
        screenWidth_ = width;
        screenHeight_ = height;
        int left = 0, top = 0;
        picture_.pixels = cropToPainted(whole, left, top);
        picture_.area = {screen.bounds.minX() + left / scale, screen.bounds.minY() + top / scale,
                         picture_.pixels.width / scale, picture_.pixels.height / scale};
        findOpaqueBand(picture_.pixels, picture_.opaqueTop, picture_.opaqueRows);
        painted_ = picture_.pixels.width > 0;
        ++version_;
    }
    return painted_ ? &picture_ : nullptr;
}

bool OverlayTouchRouter::began(uint64_t id, Point screenPoint) {
    if (held_) return false;
    if (!windows_.touchBegan(screenPoint)) return false;
    held_ = id;
    return true;
}

bool OverlayTouchRouter::moved(uint64_t id, Point screenPoint) {
    if (held_ != id) return false;
    windows_.touchMoved(screenPoint);
    return true;
}

bool OverlayTouchRouter::ended(uint64_t id, Point screenPoint) {
    if (held_ != id) return false;
    held_.reset();
    windows_.touchEnded(screenPoint);
    return true;
}

bool OverlayTouchRouter::cancelled(uint64_t id, Point screenPoint) {
    if (held_ != id) return false;
    held_.reset();
    windows_.touchCancelled(screenPoint);
    return true;
}

}  // namespace platform::ui
