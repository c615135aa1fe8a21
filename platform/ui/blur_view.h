// The dark blur of covers: a box-blurred copy of what was drawn below the view in the same
// picture, darkened by a tint. Main thread only.
#pragma once

#include "platform/ui/button.h"
#include "platform/ui/view.h"

namespace platform::ui {

class BlurView : public View {
public:
    // Blur radius in points; three box passes come close to a gaussian of about this radius.
    static constexpr double kDefaultRadius = 8;
    static constexpr double kMaxRadiusPixels = 64;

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

private:
    double radius_ = kDefaultRadius;
    Color tint_ = Color::rgb(16, 16, 16, 0.7);
};

// A full-window cover: a button without action that swallows taps, in `background` (clear or a
// dim black), holding a dark blur view of `blurAlpha` that fills it.
std::shared_ptr<Button> makeCover(const Rect& frame, const Color& background, double blurAlpha);

}  // namespace platform::ui
