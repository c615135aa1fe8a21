// The view models that text input puts over the game (a frame, a background, a place among the
// root view's subviews) and the root view they sit in; a later UI toolkit draws them. Main thread.
#pragma once

#include <cstdint>
#include <memory>

namespace larch {

struct InputRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    float right() const { return x + width; }
    float bottom() const { return y + height; }
    bool operator==(const InputRect&) const = default;
};

struct InputSize {
    float width = 0;
    float height = 0;
};

struct InputColor {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;
    bool operator==(const InputColor&) const = default;
};

// 0xRRGGBB with alpha 1; the bits above the 24 colour bits are ignored.
InputColor colorFromRgb(uint32_t rgb);
// Components 0 to 255.
InputColor colorFromBytes(int r, int g, int b);

class InputView;

// The player's root view as the input views see it. Tests hand in a recording one.
class InputRootView {
public:
    virtual ~InputRootView() = default;
    // Puts the view among the subviews at the index (past the end: on top). The view is not in
    // another superview when this is called.
    virtual void insertSubview(const std::shared_ptr<InputView>& view, int index) = 0;
    virtual void removeSubview(InputView& view) = 0;
    // The root view's bounds in points (it fills the screen).
    virtual InputSize bounds() const = 0;
    // Pixels per point of the GL view; 0 before it is known.
    virtual float contentScaleFactor() const = 0;
    // The game area moves by delta points; negative: the keyboard covers the focused box by that.
    virtual void offsetForKeyBoard(float delta) = 0;
};

class InputView : public std::enable_shared_from_this<InputView> {
public:
    InputView() = default;
    virtual ~InputView() = default;
    InputView(const InputView&) = delete;
    InputView& operator=(const InputView&) = delete;

    // Nothing when the view has no superview.
    virtual void removeFromSuperview();
    InputRootView* superview() const { return superview_; }

    InputRect frame;
    InputColor backgroundColor{1, 1, 1, 1};

private:
    friend void insertSubview(InputRootView& root, const std::shared_ptr<InputView>& view, int index);
    InputRootView* superview_ = nullptr;
};

// Moves the view into the root view at the index, out of the superview it had first.
void insertSubview(InputRootView& root, const std::shared_ptr<InputView>& view, int index);

}  // namespace larch
