// The view models that text input puts over the game (a frame, a background, a place among the
// root view's subviews) and the root view they sit in; a later UI toolkit draws them. Main thread.
#pragma once

#include <memory>

#include "platform/ui/geometry.h"

namespace larch {

namespace ui = platform::ui;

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
    virtual ui::Size bounds() const = 0;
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

    ui::Rect frame;
    ui::Color backgroundColor{1, 1, 1, 1};

private:
    friend void insertSubview(InputRootView& root, const std::shared_ptr<InputView>& view, int index);
    InputRootView* superview_ = nullptr;
};

// Moves the view into the root view at the index, out of the superview it had first.
void insertSubview(InputRootView& root, const std::shared_ptr<InputView>& view, int index);

}  // namespace larch
