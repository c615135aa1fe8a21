// The props-mall window contract.
#include "sdk/gx/windows/mall_window.h"

#include "platform/ui/application.h"
#include "platform/ui/view_controller.h"

namespace gx {
namespace {

// Rows follow the values of MallMenuType, 1 to 3, and each row holds the portrait name before the
// landscape one. Reordering either the enum or this table would give windows the wrong kind.
constexpr std::string_view kKinds[3][2] = {
    {"GXJHPorPropsGiftsView", "GXJHPropsGiftsView"},
    {"GXPorPropsMallView", "GXJHPropsMallView"},
    {"GXPorPropsDiscountView", "GXJHPropsDiscountView"},
};

}  // namespace

std::string_view mallWindowKind(MallMenuType type, bool landscape) {
    // The enum starts at 1, hence the minus one: Store in landscape reads row 1, column 1,
    // "GXJHPropsMallView". The type must be one of the three enumerators.
    return kKinds[static_cast<int>(type) - 1][landscape ? 1 : 0];
}

bool isMallWindowKind(std::string_view kind) {
    for (const auto& pair : kKinds)
        for (std::string_view name : pair)
            if (name == kind) return true;
    return false;
}

std::vector<MenuItemRef> sharedMenuItems(const std::vector<GXJHMenuItem>& items) {
    std::vector<MenuItemRef> shared;
    shared.reserve(items.size());
    // Each entry is a fresh copy, so what the menu writes into an item reaches the window but not
    // the caller's vector.
    for (const GXJHMenuItem& item : items) shared.push_back(std::make_shared<GXJHMenuItem>(item));
    return shared;
}

void MallWindow::setCloseBlock(std::function<void()> close) {
    // An empty handler must clear close_ here; wrapped in the lambda it would look set, and
    // calling it would throw.
    if (!close) {
        close_ = nullptr;
        return;
    }
    close_ = [close = std::move(close)](int) { close(); };
}

bool MallWindow::callClose(int value) {
    if (closed_) return false;
    // Marked before the handler runs, so a close requested from inside the handler returns false
    // and does not call it again.
    closed_ = true;
    if (close_) close_(value);
    return true;
}

platform::ui::View* mallHost(const platform::ui::Application& app) {
    platform::ui::Window* window = app.keyWindow();
    if (!window) return nullptr;
    if (const auto root = app.rootViewController(*window)) return root->view().get();
    return window;
}

std::vector<std::shared_ptr<MallWindow>> openMallWindows(const platform::ui::Application& app,
                                                         const platform::ui::Window& reference) {
    std::vector<std::shared_ptr<MallWindow>> open;
    // Only direct subviews are looked at, and a view must match both by kind and by class to be
    // collected.
    const auto collect = [&open](const platform::ui::View& parent) {
        for (const auto& view : parent.subviews())
            if (isMallWindowKind(view->kind()))
                if (auto window = std::dynamic_pointer_cast<MallWindow>(view)) open.push_back(std::move(window));
    };
    collect(reference);
    if (const auto root = app.rootViewController(reference)) collect(*root->view());
    return open;
}

}  // namespace gx
