// The "none" window backend: accepts frames and shows nothing, so headless runs need no display.
#include "platform/window/window_backends.h"

namespace platform {

namespace {
class HeadlessFrameWindow final : public FrameWindow {
public:
    std::string_view backend() const override { return "none"; }
    bool show(const GLFrame& frame) override {
        if (frame.rgba.empty()) return false;
        ++shown_;
        return true;
    }
    std::vector<WindowEvent> pollEvents() override { return {}; }
    bool isOpen() const override { return true; }
    GLFrame readBack() const override { return {}; }
    int shownCount() const override { return shown_; }

private:
    int shown_ = 0;
};
}  // namespace

std::unique_ptr<FrameWindow> createHeadlessFrameWindow(const FrameWindowConfig&) {
    return std::make_unique<HeadlessFrameWindow>();
}

}  // namespace platform
