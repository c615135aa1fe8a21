// The retained view tree: views with frames, anchor points and transforms, look (colour, corners,
// borders, alpha, shadow), tags and ids, layout passes and gesture recognisers; conversion between
// views and hit testing through transforms.
// Main thread only.
#pragma once

#include "platform/ui/geometry.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;

namespace platform::ui {

class Window;
class DrawContext;
class GestureRecognizer;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class View : public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(const Rect& frame);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // "View", "Label", "Button", ...: what a tree dump and a class test see.
    virtual std::string_view kind() const { return "View"; }

    // Geometry. The frame is the box of the transformed bounds in the superview; setting it
    // (as with an identity transform) sets the bounds size and the centre.
    Rect frame() const;
    void setFrame(const Rect& frame);
    const Rect& bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    // The anchor point's place in the superview.
    Point center() const { return center_; }
    void setCenter(Point center) { center_ = center, changed(); }
    // In units of the bounds size; moving it keeps the centre, so the frame moves.
    Point anchorPoint() const { return anchor_; }
    void setAnchorPoint(Point anchor) { anchor_ = anchor, changed(); }
    const AffineTransform& transform() const { return transform_; }
    void setTransform(const AffineTransform& t) { transform_ = t, changed(); }
    // Maps this view's bounds coordinates into its superview's.
    AffineTransform toSuperview() const;

    // Look.
    bool hidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden, changed(); }
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    const Color& backgroundColor() const { return background_; }
    void setBackgroundColor(const Color& c) { background_ = c, changed(); }
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r);
    // Which corners the corner radius rounds (all by default).
    unsigned maskedCorners() const { return maskedCorners_; }
    void setMaskedCorners(unsigned corners) { maskedCorners_ = corners & kAllCorners, changed(); }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w);
    const Color& borderColor() const { return borderColor_; }
    void setBorderColor(const Color& c) { borderColor_ = c, changed(); }
    // Whether a border is drawn.
    bool showsBorder() const { return borderWidth_ > 0 && !borderColor_.isClear(); }
    bool clipsToBounds() const { return clips_; }
    void setClipsToBounds(bool clips) { clips_ = clips, changed(); }
    // A mask rounding the chosen corners of the bounds as they are now; later size changes do
    // not move it.
    void setCornerMask(unsigned corners, double radius);
    void clearCornerMask() { cornerMask_.reset(), changed(); }
    struct CornerMask {
        Rect rect;
        unsigned corners = kAllCorners;
        double radius = 0;
    };
    const std::optional<CornerMask>& cornerMask() const { return cornerMask_; }

    // Identity.
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& accessibilityId() const { return accessibilityId_; }
    void setAccessibilityId(std::string id) { accessibilityId_ = std::move(id); }
    // This view or the first descendant (depth first) with the tag or id.
    View* viewWithTag(int tag);
    View* viewWithAccessibilityId(std::string_view id);

    // Touches.
    bool userInteractionEnabled() const { return interaction_; }
    void setUserInteractionEnabled(bool on) { interaction_ = on; }
    // A view that passes touches lets a touch that hits only it, not a subview, go on to what
    // lies below (other windows, then the game); its subviews take touches as usual.
    bool touchesPassThrough() const { return passThrough_; }
    void setTouchesPassThrough(bool on) { passThrough_ = on; }

    // The tree. A view added elsewhere leaves its old superview first.
    View* superview() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    void addSubview(std::shared_ptr<View> view);
    // Index clamped to 0 .. count.
    void insertSubview(std::shared_ptr<View> view, size_t index);
    void bringSubviewToFront(View& view);
    void sendSubviewToBack(View& view);
    void removeFromSuperview();
    bool isDescendantOf(const View& ancestor) const;
    // The window at the root of this view's tree, or null.
    Window* window();

    // Conversion between this view's bounds coordinates and another view's (or, with null, the
    // coordinates of the tree's root, which for a window are screen coordinates).
    Point convertPoint(Point p, const View* to) const;
    Point convertPointFrom(Point p, const View* from) const;
    Rect convertRect(const Rect& r, const View* to) const;

    // The deepest visible, interactive view under the point (in this view's coordinates).
    View* hitTest(Point p);
    virtual bool pointInside(Point p) const { return bounds_.contains(p); }
    // Docked in its present state half past an edge of its superview (a floating button that
    // waits at the side): the half left showing is what the player taps.
    virtual bool dockedAtEdge() const { return false; }
    // Touches of a view that took them, in its own coordinates; the handler (when set) runs
    // before the view's own handling.
    virtual void touch(TouchPhase phase, Point p);
    std::function<void(View&, TouchPhase, Point)> touchHandler;

    // The animatable value the view draws its content from (a progress bar's fill), 0 for most.
    virtual double animatableProgress() const { return 0; }
    // Drawing of the view's own content, after its background and before its subviews.
    virtual void drawContent(DrawContext& context) const;
    // Kind-specific fields of the tree dump.
    virtual void describe(nlohmann::json& out) const;

    // Set by any change that alters the drawing of this tree; the overlay clears it once drawn.
    bool needsDisplay() const;
    void clearNeedsDisplay();
    // Counts the changes of this view's own drawing or placement: a picture that kept the count it
    // drew the view at sees whether the view changed since.
    uint64_t drawingChanges() const { return drawingChanges_; }

    // Layout, shadow and gesture recognisers.
    // Places the subviews; runs before the tree is drawn, hit-tested or dumped once the view
    // needs it: at first, after setNeedsLayout, a change of its size, or a subview added or removed.
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Runs the pending layouts of this view and below it, each view before its subviews. Const so
    // that drawing and dumps can call it: a layout changes only what that drawing shows.
    void layoutIfNeeded() const;
    // A blurred copy of the view's drawn pixels (its own and its subviews') beneath them; shown
    // when the opacity is above 0.
    struct Shadow {
        static constexpr double kMaxRadius = 100;
        Color color = Color::black();
        Size offset{0, -3};
        double radius = 3;
        double opacity = 0;
        // Whether it draws anything: the renderer, the damage walk and the overlay agree on it.
        bool shows() const { return opacity > 0 && !color.isClear(); }
        friend bool operator==(const Shadow&, const Shadow&) = default;
    };
    const Shadow& shadow() const { return shadow_; }
    void setShadowColor(const Color& c) { shadow_.color = c, changed(); }
    void setShadowOffset(Size offset);
    void setShadowRadius(double radius);
    void setShadowOpacity(double opacity);
    // Recognisers fed with the touches of this view and of its subviews; one recogniser belongs
    // to one view at a time.
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const GestureRecognizer& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }

protected:
    // Marks the view, and the tree up to its root, as changed.
    void changed();

private:
    AffineTransform toRoot() const;

    Rect bounds_;
    Point center_;
    Point anchor_{0.5, 0.5};
    AffineTransform transform_;
    bool hidden_ = false;
    double alpha_ = 1;
    Color background_;
    double cornerRadius_ = 0;
    unsigned maskedCorners_ = kAllCorners;
    double borderWidth_ = 0;
    Color borderColor_ = Color::black();
    bool clips_ = false;
    std::optional<CornerMask> cornerMask_;
    int tag_ = 0;
    std::string accessibilityId_;
    bool interaction_ = true;
    bool passThrough_ = false;
    bool dirty_ = true;
    uint64_t drawingChanges_ = 0;
    bool needsLayout_ = true;
    Shadow shadow_;
    std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
    View* superview_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
};

// Makes a view of type T with the frame and the rest of the arguments.
template <typename T, typename... Args>
std::shared_ptr<T> makeView(const Rect& frame, Args&&... args) {
    auto view = std::make_shared<T>(std::forward<Args>(args)...);
    view->setFrame(frame);
    return view;
}

// Origin and width from `frame`, the height kept (as single precision keeps it).
void setFramePreservingHeight(View& view, const Rect& frame);

}  // namespace platform::ui
