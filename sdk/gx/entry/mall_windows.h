// The props-mall windows the entry opens: a factory by menu type and orientation, and stand-in
// windows (cover, menu names, close and recharge buttons, the dismissal contract) until the
// windows' own pages replace them. "Is a window of class X open" scans by kind.
#pragma once

#include "sdk/gx/core/boot_models.h"
#include "sdk/gx/core/countdown.h"
#include "sdk/gx/core/role_models.h"

#include "platform/runloop/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/view.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace gx {

enum class MallMenuType { Gifts = 1, Store = 2, Discount = 3 };

// The class names, landscape first: the gifts, store and discount windows of both orientations.
bool isMallWindowKind(std::string_view kind);
std::string_view mallWindowKind(MallMenuType type, bool landscape);

class MallWindow : public platform::ui::View {
public:
    // 0 on an ordinary close, 1 when the player asks for the recharge page.
    using Close = std::function<void(int reason)>;

    // `loop` and `countdown` outlive the window.
    MallWindow(MallMenuType type, bool landscape, platform::RunLoop& loop, Countdown& countdown);
    std::string_view kind() const override;
    void describe(nlohmann::json& out) const override;

    void setUserInfo(SuperRoleModel role) { role_ = std::move(role); }
    void setMenuList(std::vector<GXJHMenuItem> menus);
    void setCloseHandler(Close close) { close_ = std::move(close); }
    // Adds a cover and the window over the host, with the menu at the position (clamped) selected.
    void showIn(platform::ui::View& host, std::size_t index);
    // As the close button: the handler with 0, every countdown but the boot keys cancelled, then
    // on the main loop the cover and the window removed.
    void dissmiss() { close(0); }

    MallMenuType type() const { return type_; }
    bool landscape() const { return landscape_; }
    std::size_t selected() const { return selected_; }
    const std::vector<GXJHMenuItem>& menus() const { return menus_; }

private:
    void close(int reason);

    MallMenuType type_;
    bool landscape_;
    platform::RunLoop& loop_;
    Countdown& countdown_;
    SuperRoleModel role_;
    std::vector<GXJHMenuItem> menus_;
    Close close_;
    std::size_t selected_ = 0;
    bool closing_ = false;
    std::shared_ptr<platform::ui::View> cover_;
};

// Where a mall window goes: the view of the key window's root view controller, else that window;
// null without a key window.
platform::ui::View* mallHost(const platform::ui::Application& app);
// The mall windows among the subviews of the reference window and of its root view controller's
// view, in that order.
std::vector<std::shared_ptr<MallWindow>> openMallWindows(const platform::ui::Application& app,
                                                         const platform::ui::Window& reference);

}  // namespace gx
