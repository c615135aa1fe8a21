// Any view, or the whole screen of windows, drawn with cairo into RGBA pixels or a PNG file.
// Main thread only.
#pragma once

#include "platform/ui/draw_context.h"
#include "platform/ui/presentation.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {

// The largest side, in pixels, of a rendered picture.
inline constexpr int kMaxRenderSide = 8192;

// Straight (not premultiplied) RGBA, rows top to bottom.
struct RgbaPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

class Renderer {
public:
    Renderer(FontLibrary& fonts, ImageLibrary& images)
        : fonts_(fonts), images_(images), textLayouts_(std::make_unique<TextLayoutCache>()) {}

    // The view's bounds at `scale` pixels per point (sizes capped at kMaxRenderSide); transparent
    // where nothing is drawn.
    RgbaPixels render(const View& view, double scale) const;
    // The same made opaque: what is transparent or see-through is laid on black.
    RgbaPixels renderOpaque(const View& view, double scale) const;
    // The screen's bounds at its scale with every shown window, back to front.
    RgbaPixels renderScreen(const WindowStack& windows) const;
    // The same into `cr`, whose device pixels are the screen's (a clip set on it limits the work).
    void drawScreen(cairo_t* cr, const WindowStack& windows) const;

    // False when the file cannot be written.
    static bool writePng(const RgbaPixels& image, const std::filesystem::path& file);

    // One view and its subviews, drawn into `cr` set to the view's superview coordinates.
    void drawTree(cairo_t* cr, const View& view) const;

    // Views for which this answers true are left out with their subviews (a compositor drawing a
    // part of the screen leaves out what lies away from it); none: every view is drawn.
    void setSkip(std::function<bool(const View&)> skip) { skip_ = std::move(skip); }
    // Views for which this answers true are already drawn below: only their subviews are drawn,
    // within their transforms and clips (a view that groups, shadows or borders its subviews
    // cannot be split so). None: every view draws itself.
    void setDrawnBelow(std::function<bool(const View&)> drawnBelow) { drawnBelow_ = std::move(drawnBelow); }

    // Where running animations' shown values come from; none: views draw their model values.
    void setPresentation(const PresentationSource* source) { presentation_ = source; }
    const PresentationSource* presentation() const { return presentation_; }

private:
    FontLibrary& fonts_;
    ImageLibrary& images_;
    // Labels and titles drawn again as they were keep their layout.
    std::unique_ptr<TextLayoutCache> textLayouts_;
    const PresentationSource* presentation_ = nullptr;
    std::function<bool(const View&)> skip_;
    std::function<bool(const View&)> drawnBelow_;
};

}  // namespace platform::ui
