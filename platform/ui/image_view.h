// Image views: bundle art by name, scaled to fill or fit; a missing name draws the placeholder.
// No touches by default.
#pragma once

#include "platform/ui/image_library.h"
#include "platform/ui/view.h"

namespace platform::ui {

enum class ContentMode { ScaleToFill, AspectFit, AspectFill };

// Where a picture of `size` goes in `box` under the mode.
Rect fittedRect(const Rect& box, Size size, ContentMode mode);

class ImageView : public View {
public:
    ImageView() { setUserInteractionEnabled(false); }
    std::string_view kind() const override { return "ImageView"; }

    // The picture is looked up in `images`; an empty name shows nothing.
    // Cap insets (in the picture's points) make it stretch in nine slices, corners kept; the
    // content mode then does not apply.
    void setImage(ImageLibrary& images, std::string name, const Insets& capInsets = {});
    // A picture made elsewhere (a remote one), shown under `name` (its address).
    void setImage(std::shared_ptr<const Image> image, std::string name);
    const std::string& imageName() const { return name_; }
    const std::shared_ptr<const Image>& image() const { return image_; }
    const Insets& capInsets() const { return capInsets_; }
    // A name was set and no art was found under it.
    bool imageMissing() const { return !name_.empty() && !image_; }
    // The picture's size in points; none without a picture.
    Size sizeThatFits() const { return image_ ? image_->size() : Size{}; }
    // Resizes the bounds to the picture, keeping the frame's origin.
    void sizeToFit();
    ContentMode contentMode() const { return mode_; }
    void setContentMode(ContentMode mode) { mode_ = mode, changed(); }
    // As a template the picture's alpha alone is drawn, filled with the tint colour.
    bool rendersAsTemplate() const { return template_; }
    void setRendersAsTemplate(bool on) { template_ = on, changed(); }
    const Color& tintColor() const { return tint_; }
    void setTintColor(const Color& c) { tint_ = c, changed(); }

    void drawContent(DrawContext& context) const override;
    void describe(nlohmann::json& out) const override;

private:
    std::string name_;
    std::shared_ptr<const Image> image_;
    ContentMode mode_ = ContentMode::ScaleToFill;
    Insets capInsets_;
    bool template_ = false;
    Color tint_ = Color::hex(0x007AFF);
};

}  // namespace platform::ui
