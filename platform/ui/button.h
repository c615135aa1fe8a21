// Controls with target-action (touch down, up inside, up outside) and custom buttons with titles,
// title colours, images and background images per state.
#pragma once

#include "platform/ui/image_library.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/view.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace platform::ui {

// Combinable; a look set for a combination is used only for exactly that combination.
enum ControlState : unsigned {
    kControlNormal = 0,
    kControlHighlighted = 1,
    kControlDisabled = 2,
    kControlSelected = 4,
};

enum class ControlEvent { TouchDown, TouchUpInside, TouchUpOutside };

// Where a button's image and title go inside its content box; Fill stretches them over it.
enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
public:
    std::string_view kind() const override { return "Control"; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on, changed(); }
    bool selected() const { return selected_; }
    void setSelected(bool on) { selected_ = on, changed(); }
    bool highlighted() const { return highlighted_; }
    unsigned state() const;

    using Action = std::function<void(Control&)>;
    // Actions run in the order they were added.
    void addTarget(ControlEvent event, Action action);
    void removeAllTargets() { actions_.clear(); }
    void sendActions(ControlEvent event);

    // A disabled control takes touches and sends nothing.
    void touch(TouchPhase phase, Point p) override;
    void describe(nlohmann::json& out) const override;

private:
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    std::vector<std::pair<ControlEvent, Action>> actions_;
};

class Button : public Control {
public:
    std::string_view kind() const override { return "Button"; }

    void setTitle(std::string title, unsigned state = kControlNormal);
    // Shown instead of the plain title of the state; its runs fall back to the title style.
    void setAttributedTitle(AttributedString title, unsigned state = kControlNormal);
    void setTitleColor(const Color& color, unsigned state = kControlNormal);
    void setImage(ImageLibrary& images, std::string name, unsigned state = kControlNormal);
    // Cap insets (in the picture's points) make it stretch in nine slices, corners kept.
    void setBackgroundImage(ImageLibrary& images, std::string name, unsigned state = kControlNormal,
                            const Insets& capInsets = {});
    // Backgrounds made in memory: a picture (stretched in nine slices by the cap insets) or a
    // plain colour, drawn beneath a background image of the same state.
    void setBackgroundImage(std::shared_ptr<const Image> image, unsigned state = kControlNormal, const Insets& capInsets = {});
    using View::setBackgroundColor;
    void setBackgroundColor(const Color& color, unsigned state);

    // The content box is the bounds less the content insets; image and title sit side by side
    // in it by the alignments, then each moves by its own insets: a rect of its size grown or
    // shrunk by them, the element placed in that rect by the same alignments.
    const Insets& contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(const Insets& insets) { contentInsets_ = insets, changed(); }
    const Insets& titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(const Insets& insets) { titleInsets_ = insets, changed(); }
    const Insets& imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(const Insets& insets) { imageInsets_ = insets, changed(); }
    ContentHorizontalAlignment contentHorizontalAlignment() const { return horizontal_; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment a) { horizontal_ = a, changed(); }
    ContentVerticalAlignment contentVerticalAlignment() const { return vertical_; }
    void setContentVerticalAlignment(ContentVerticalAlignment a) { vertical_ = a, changed(); }
    // Where the current image and a title of this size are drawn, in the bounds.
    struct ContentRects {
        Rect image;
        Rect title;
    };
    ContentRects contentRects(Size titleSize) const;
    // The current image's size in points beside the title's, grown by the content insets; at
    // least the current background picture's size.
    Size sizeThatFits(FontLibrary& fonts) const;
    // Resizes the bounds to sizeThatFits, keeping the frame's origin.
    void sizeToFit(FontLibrary& fonts);

    // The font and the rest of the title's style (its colour comes from the title colours).
    const TextStyle& titleStyle() const { return titleStyle_; }
    void setTitleStyle(const TextStyle& style) { titleStyle_ = style, changed(); }
    void setFont(std::string name, double size) { titleStyle_.fontName = std::move(name), titleStyle_.fontSize = size, changed(); }

    // What the button shows in its current state (falling back to the normal state's).
    std::string currentTitle() const;
    const AttributedString* currentAttributedTitle() const;
    Color currentTitleColor() const;
    std::string currentImageName() const;
    std::string currentBackgroundImageName() const;
    // The current state's background picture (null when none was set or found) and its cap insets.
    std::pair<std::shared_ptr<const Image>, Insets> currentBackgroundImage() const;
    // The current state's picture or background picture was named and not found.
    bool imageMissing() const;

    void drawContent(DrawContext& context) const override;
    void describe(nlohmann::json& out) const override;

private:
    struct Art {
        std::string name;
        std::shared_ptr<const Image> image;
        Insets capInsets;
    };
    Size imageSize() const;
    AttributedString shownTitle() const;
    TextStyle shownStyle() const;
    template <typename T>
    const T* forState(const std::map<unsigned, T>& table) const;

    std::map<unsigned, std::string> titles_;
    std::map<unsigned, AttributedString> attributedTitles_;
    std::map<unsigned, Color> titleColors_;
    std::map<unsigned, Art> images_;
    std::map<unsigned, Art> backgrounds_;
    std::map<unsigned, Color> backgroundColors_;
    Insets contentInsets_;
    Insets titleInsets_;
    Insets imageInsets_;
    ContentHorizontalAlignment horizontal_ = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment vertical_ = ContentVerticalAlignment::Center;
    TextStyle titleStyle_{.fontName = "DejaVu Sans", .fontSize = 15, .color = Color::white()};
};

// The custom view of a bar button item: a button sending `action` on touch up inside, the named
// pictures its normal and highlighted backgrounds, of `size`, or of the normal picture's size
// when the width is 0.
std::shared_ptr<Button> barButton(ImageLibrary& images, std::string_view image, std::string_view highImage, Size size,
                                  Control::Action action);

}  // namespace platform::ui
