// The dark blur of covers: a box-blurred copy of what was drawn below the view in the same
// picture, darkened by a tint. Where one flat colour lies below (the game seen through a cover's
// own fill) there is nothing to blur and the tint shows alone; where the game shows through (the
// overlay is clear there) the tint is made stronger in the blur's stead. Main thread only.
#pragma once

#include "platform/ui/button.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace platform::ui {

class BlurView : public View {
public:
    // Blur radius in points; three box passes come close to a gaussian of about this radius.
    static constexpr double kDefaultRadius = 8;
    static constexpr double kMaxRadiusPixels = 64;
    // The dark style's tint alpha over what it blurs; over the game a tint is strengthened by the
    // inverse of this (the dark style's tint becomes opaque).
    static constexpr double kDarkStyleTintAlpha = 0.7;

    BlurView();
    std::string_view kind() const override { return "BlurView"; }

    double radius() const { return radius_; }
    void setRadius(double points);
    // Laid over the blurred copy (the dark style's tint by default).
    const Color& tint() const { return tint_; }
    void setTint(const Color& c) { tint_ = c, changed(); }

    // What lies below is read from the picture being drawn: other windows and views of the
    // overlay, not the game underneath it (the overlay is drawn apart from the game).
    void drawContent(DrawContext& context) const override;
    void describe(nlohmann::json& out) const override;

    // Set by a compositor that draws parts of the picture again while nothing below this view
    // changed: its last blur serves, as long as the view's box in the picture is the same.
    void setKeepBlur(bool keep) { keepBlur_ = keep; }
    // Pixels box-blurred by the last draw: 0 when a flat colour lay below or the last blur served.
    long blurredPixels() const { return blurredPixels_; }

private:
    // The last blur: the view's box in device pixels, the flat colour around what was blurred,
    // and the blurred part (premultiplied ARGB words).
    struct Blurred {
        // The picture it was read from: only its own next frame is blurred again in part.
        const cairo_surface_t* target = nullptr;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        int radius = 0;
        uint32_t flat = 0;
        int partX = 0, partY = 0, partWidth = 0, partHeight = 0;
        std::vector<uint32_t> part;
        // The part's pixels as they were below, before the blur.
        std::vector<uint32_t> source;
        bool valid = false;
    };

    // Blurs the target's pixels in the box into `blurred_`.
    void blurBelow(cairo_surface_t* target, int x0, int y0, int x1, int y1, int radius) const;
    // Blurs again only around what changed below since the last blur of the same part.
    // `data`, `stride`: the target's pixels, of which the part's are compared with `source`.
    void reblurChanged(const unsigned char* data, int stride) const;
    // Paints `blurred_` within the bounds.
    void paintBlurred(cairo_t* cr) const;

    double radius_ = kDefaultRadius;
    Color tint_ = Color::rgb(16, 16, 16, kDarkStyleTintAlpha);
    bool keepBlur_ = false;
    mutable Blurred blurred_;
    mutable long blurredPixels_ = 0;
};

// A full-window cover: a button without action that swallows taps, in `background` (clear or a
// dim black), holding a dark blur view of `blurAlpha` that fills it.
std::shared_ptr<Button> makeCover(const Rect& frame, const Color& background, double blurAlpha);

}  // namespace platform::ui
